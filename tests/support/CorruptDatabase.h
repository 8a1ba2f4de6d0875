#pragma once
// Damages a SQLite file the way a bad disk block would: the pages from a given one to the end
// are overwritten with bytes that form no valid page. The first page holds the schema, so while
// it is kept statements still prepare, and a scan meets the damage when it reaches those pages.
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace kolvex3test {

// The page size in the file's header (big-endian at offset 16; 1 stands for 65536).
inline int64_t databasePageSize(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char bytes[2] = {0, 0};
    file.seekg(16);
    if (!file.read(reinterpret_cast<char*>(bytes), 2)) throw std::runtime_error("no database header: " + path);
    const int64_t size = (static_cast<int64_t>(bytes[0]) << 8) | bytes[1];
    return size == 1 ? 65536 : size;
}

inline int64_t databasePageCount(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return static_cast<int64_t>(file.tellg()) / databasePageSize(path);
}

// Overwrites pages `firstPage` (counted from 1) to the last one.
inline void corruptDatabasePages(const std::string& path, int64_t firstPage) {
    const int64_t pageSize = databasePageSize(path);
    const int64_t pages = databasePageCount(path);
    if (firstPage < 2 || firstPage > pages) throw std::runtime_error("no such pages to corrupt: " + path);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp((firstPage - 1) * pageSize);
    const std::string garbage(static_cast<size_t>(pageSize), '\xff');
    for (int64_t page = firstPage; page <= pages; ++page) file.write(garbage.data(), pageSize);
    if (!file.flush()) throw std::runtime_error("cannot corrupt " + path);
}

}  // namespace kolvex3test
