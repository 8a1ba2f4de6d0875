#pragma once
// Keeps an enumeration's constructor to the numbers its native type holds.
#include <boost/python/object_fwd.hpp>

namespace API2Py {

// From now on `enumType(...)` reads its number as int(...) does but builds a value only when the
// number fits 32 bits, the width of every native enumeration; any other number raises
// OverflowError naming the type and the number, before a value exists.
//
// Boost.Python keeps an enumeration value's name right behind the first digit of its int, so a
// value whose int needs more digits (from 2**60 on) overwrites the name's pointer, and the
// value's repr or its release then ends the process. Refusing the number up front is the only
// safe place: a value once built cannot be released.
void limitToNativeRange(boost::python::object& enumType);

}  // namespace API2Py
