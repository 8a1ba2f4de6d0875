#include "wrapper_python/EnumValueRange.h"

#include <boost/python.hpp>
#include <boost/python/raw_function.hpp>

#include <cstdint>
#include <limits>

namespace API2Py {
namespace {

namespace bp = boost::python;

bool fitsNativeEnumeration(PyObject* number) {
    int overflow = 0;
    const int64_t value = PyLong_AsLongLongAndOverflow(number, &overflow);
    if (value == -1 && PyErr_Occurred() != nullptr) throw bp::error_already_set();
    return overflow == 0 && value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

// The number as a refusal shows it: its digits, or its sign and width in bits when it has more
// digits than the interpreter writes (int's limit on string conversion), so that the refusal keeps
// its text and still tells a number far below the range from one far above it.
bp::object refusedNumberText(const bp::object& number) {
    PyObject* digits = PyObject_Str(number.ptr());
    if (digits != nullptr) return bp::object(bp::handle<>(digits));
    PyErr_Clear();
    const bool negative = bp::extract<bool>(number < 0);
    const bp::object bits = number.attr("bit_length")();
    return bp::str(negative ? "a negative number of " : "a number of ") + bp::str(bits) + bp::str(" bits");
}

// The enumeration's __new__ (type, *arguments, **keywords). It builds values of its own
// enumeration and of subclasses only, as int.__new__ refuses a type that is not an int.
class NewValueInRange {
public:
    // The enumeration outlives this function, which lives in the enumeration's own dictionary.
    explicit NewValueInRange(PyTypeObject* ownType) : ownType_(ownType) {}

    bp::object operator()(const bp::tuple& arguments, const bp::dict& keywords) const {
        const bp::object typeArgument = arguments[0];
        PyObject* type = typeArgument.ptr();
        if (!PyType_Check(type) || !PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(type), ownType_)) {
            PyErr_Format(PyExc_TypeError, "%s.__new__(%R): the type is not a subtype of %s", ownType_->tp_name,
                         type, ownType_->tp_name);
            throw bp::error_already_set();
        }
        const bp::tuple numberArguments(arguments.slice(1, bp::_));
        const bp::object number(
            bp::handle<>(PyLong_Type.tp_new(&PyLong_Type, numberArguments.ptr(), keywords.ptr())));
        if (!fitsNativeEnumeration(number.ptr())) {
            PyErr_Format(PyExc_OverflowError, "%s(%S): an enumeration value must fit in 32 bits",
                         reinterpret_cast<PyTypeObject*>(type)->tp_name, refusedNumberText(number).ptr());
            throw bp::error_already_set();
        }
        const bp::tuple checked = bp::make_tuple(number);
        return bp::object(
            bp::handle<>(PyLong_Type.tp_new(reinterpret_cast<PyTypeObject*>(type), checked.ptr(), nullptr)));
    }

private:
    PyTypeObject* ownType_;
};

}  // namespace

void limitToNativeRange(bp::object& enumType) {
    const bp::object construct =
        bp::raw_function(NewValueInRange(reinterpret_cast<PyTypeObject*>(enumType.ptr())), 1);
    // Set after the type was made, __new__ must be wrapped as a static method by hand.
    bp::setattr(enumType, "__new__", bp::object(bp::handle<>(PyStaticMethod_New(construct.ptr()))));
}

}  // namespace API2Py
