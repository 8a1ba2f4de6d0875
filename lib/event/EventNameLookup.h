#pragma once
// Searches in the generated event-name tables: one array sorted by id and one sorted by name
// (byte order), each entry an id and its name.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ryn {

struct EventNameEntry {
    int32_t id;
    const char* name;
};

class EventNameLookup {
public:
    // The name of the id in entries sorted by id, or "".
    static std::string nameOf(const EventNameEntry* entries, size_t count, int32_t id);
    // 0 with the id stored when entries sorted by name hold the name; -1, id untouched, else.
    static int32_t idOf(const EventNameEntry* entries, size_t count, const std::string& name, int32_t& id);
};

}  // namespace ryn
