/*
 * Prepares symbol lists for IN clauses. split drops repeated symbols and cuts the list into
 * chunks, placeholders writes one marker per symbol, and bind fills those markers in order from a
 * given parameter index.
 */
#include "strategy/store/SqlSymbolChunks.h"

#include <unordered_set>

#include "strategy/store/SqliteHandle.h"

namespace ryn {

std::vector<std::vector<std::string>> SqlSymbolChunks::split(const std::vector<std::string>& symbols) {
    std::vector<std::vector<std::string>> chunks;
    std::unordered_set<std::string> seen;
    seen.reserve(symbols.size());
    for (const std::string& symbol : symbols) {
        if (!seen.insert(symbol).second) continue;
        // A new chunk opens at the first symbol and whenever the current one already holds
        // kChunkSize, so 1200 distinct symbols give chunks of 500, 500 and 200.
        if (chunks.empty() || chunks.back().size() >= kChunkSize) {
            chunks.emplace_back();
            chunks.back().reserve(kChunkSize);
        }
        chunks.back().push_back(symbol);
    }
    return chunks;
}

std::string SqlSymbolChunks::placeholders(std::size_t count) {
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) text += ',';
        text += '?';
    }
    return text;
}

int SqlSymbolChunks::bind(sqlite3_stmt* statement, int firstIndex, const std::vector<std::string>& chunk) {
    int index = firstIndex;
    for (const std::string& symbol : chunk) {
        const int rc = SqliteHandle::bindText(statement, index++, symbol);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

}  // namespace ryn
