/*
 * Tells whether a field name can serve as one file name in the store's directory, and rejects any
 * name that SQLite could take for another database's side file.
 */
#include "strategy/store/FieldFileName.h"

namespace ryn {

namespace {

bool endsWith(const std::string& name, const std::string& suffix) {
    // The size test comes first because name.size() - suffix.size() would wrap around for a
    // shorter name, such as "ab" against "-wal".
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool endsWithSideFileSuffix(const std::string& name) {
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (endsWith(name, suffix)) return true;
    }
    return false;
}

}  // namespace

bool FieldFileName::isPlain(const std::string& name) {
    if (name.empty() || name.size() > kMaxLength) return false;
    if (name == "." || name == "..") return false;
    for (const char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return !endsWithSideFileSuffix(name);
}

}  // namespace ryn
