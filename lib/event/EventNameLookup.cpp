/*
 * Binary searches in the generated name tables, one sorted by id and one by name. Each search
 * finds the first entry not below the key and then requires an exact match.
 */
#include "event/EventNameLookup.h"

#include <algorithm>
#include <cstring>

namespace ryn {

std::string EventNameLookup::nameOf(const EventNameEntry* entries, size_t count, int32_t id) {
    const EventNameEntry* end = entries + count;
    const EventNameEntry* found = std::lower_bound(
        entries, end, id, [](const EventNameEntry& entry, int32_t wanted) { return entry.id < wanted; });
    // lower_bound can land on a larger id or at the end, so equality decides whether the id
    // exists.
    if (found == end || found->id != id) return std::string();
    return found->name;
}

int32_t EventNameLookup::idOf(const EventNameEntry* entries, size_t count, const std::string& name,
                              int32_t& id) {
    const EventNameEntry* end = entries + count;
    // Names are compared as whole byte strings (a name with an embedded zero matches nothing).
    const EventNameEntry* found = std::lower_bound(
        entries, end, name, [](const EventNameEntry& entry, const std::string& wanted) {
            // This uses std::string byte comparison, so the name table must be sorted in that same
            // byte order.
            return wanted.compare(entry.name) > 0;
        });
    if (found == end || name.compare(found->name) != 0) return -1;
    id = found->id;
    return 0;
}

}  // namespace ryn
