#pragma once
// Python values of a series of records, where a field often keeps its value from one record to
// the next (a bar's symbol, trade date, span, previous close, position, settlement prices): the
// object made for the previous record is handed out again while the value stays the same. The
// objects are immutable, so sharing them is invisible to Python and saves an allocation each.
#include <boost/python.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace API2Py {

class RepeatedValues {
public:
    explicit RepeatedValues(size_t slotCount) : _slots(slotCount) {}

    // The object for the value in the slot; made afresh when the value differs from the slot's
    // last one. Doubles count as equal only when their bits are (NaN, -0.0 stay themselves).
    boost::python::object number(size_t slot, double value);
    boost::python::object integer(size_t slot, int64_t value);
    boost::python::object text(size_t slot, const std::string& value);

private:
    struct Slot {
        boost::python::object object;
        uint64_t bits = 0;
        std::string text;
    };
    std::vector<Slot> _slots;
};

}  // namespace API2Py
