#pragma once
// Symbol lists in SQL: the stores never paste a symbol into a statement's text. A list becomes
// one or more "IN (?,?,...)" groups of bound parameters, each group well below SQLite's limit on
// the number of parameters of one statement.
#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ryn {

class SqlSymbolChunks {
public:
    // Symbols per statement; SQLite accepts 999 parameters in its most restrictive builds.
    static constexpr std::size_t kChunkSize = 500;

    // The list without repeated symbols (first occurrence kept, order kept), cut into chunks of
    // at most kChunkSize. Dropping repeats keeps a symbol from matching twice when its copies
    // fall into different chunks. An empty list gives no chunk.
    static std::vector<std::vector<std::string>> split(const std::vector<std::string>& symbols);

    // "?,?,?" with one marker per symbol of the chunk (empty for an empty chunk).
    static std::string placeholders(std::size_t count);

    // Binds the chunk's symbols as text to the parameters firstIndex, firstIndex + 1, ...
    // SQLITE_OK, or the first failing result.
    static int bind(sqlite3_stmt* statement, int firstIndex, const std::vector<std::string>& chunk);
};

}  // namespace ryn
