/*
 * Maps an error code to the name it has in RYN_ENO_LIST. The macro expands into a constant table,
 * a compile-time check proves the table ascending, and a binary search finds the code.
 */
#include "common/ENO.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace ryn
{
namespace
{

struct EnoNameEntry
{
    int value;
    const char* name;
};

// Sorted by value because the list is written in ascending order; checked at compile time.
constexpr EnoNameEntry ENO_NAMES[] = {
#define RYN_ENO_NAME_ENTRY(name, value) {value, #name},
    RYN_ENO_LIST(RYN_ENO_NAME_ENTRY)
#undef RYN_ENO_NAME_ENTRY
};

constexpr bool isStrictlyAscending()
{
    for (std::size_t i = 1; i < std::size(ENO_NAMES); ++i)
    {
        if (ENO_NAMES[i - 1].value >= ENO_NAMES[i].value)
            return false;
    }
    return true;
}
static_assert(isStrictlyAscending(), "the error codes must be listed in strictly ascending order");

} // namespace

std::string getEnoName(const int& code)
{
    // The binary search is valid only because the static_assert guarantees the order; a code that
    // is not listed gives an empty name.
    const auto found = std::lower_bound(std::begin(ENO_NAMES), std::end(ENO_NAMES), code,
        [](const EnoNameEntry& entry, int value) { return entry.value < value; });
    if (found == std::end(ENO_NAMES) || found->value != code)
        return std::string();
    return found->name;
}

} // namespace ryn
