/*
 * Each slot remembers the last value it was given, as bits or text, together with the Python
 * object made for that value. A call with the same value returns that object again; a different
 * value builds a new object and replaces both.
 */
#include "wrapper_python/RepeatedValues.h"

#include <cstring>

#include "wrapper_python/PyValues.h"

namespace API2Py {

namespace bp = boost::python;

bp::object RepeatedValues::number(size_t slot, double value) {
    uint64_t bits = 0;
    // The comparison uses the exact bit pattern: 0.0 followed by -0.0 builds a new object, and the
    // same NaN twice reuses the first.
    std::memcpy(&bits, &value, sizeof bits);
    // at() throws std::out_of_range for a slot at or past the count given to the constructor.
    Slot& kept = _slots.at(slot);
    // A fresh slot holds None, so its first call always builds an object, even for a value whose
    // bits are 0.
    if (kept.object.is_none() || kept.bits != bits) {
        kept.object = floatObject(value);
        kept.bits = bits;
    }
    return kept.object;
}

bp::object RepeatedValues::integer(size_t slot, int64_t value) {
    const uint64_t bits = static_cast<uint64_t>(value);
    Slot& kept = _slots.at(slot);
    if (kept.object.is_none() || kept.bits != bits) {
        kept.object = intObject(value);
        kept.bits = bits;
    }
    return kept.object;
}

bp::object RepeatedValues::text(size_t slot, const std::string& value) {
    Slot& kept = _slots.at(slot);
    if (kept.object.is_none() || kept.text != value) {
        kept.object = textObject(value);
        kept.text = value;
    }
    return kept.object;
}

}  // namespace API2Py
