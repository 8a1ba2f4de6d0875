#pragma once
// New Python objects from native values. Each returns an owned reference and raises the
// pending Python error as boost::python::error_already_set when the interpreter refuses
// (a text that is not UTF-8, no memory).
#include <boost/python.hpp>

#include <cstdint>
#include <string>

namespace API2Py {

// A UTF-8 text as a Python str.
boost::python::object textObject(const std::string& text);

// Takes ownership of a new reference; a null pointer raises the pending Python error.
inline boost::python::object ownedObject(PyObject* newReference) {
    return boost::python::object(boost::python::handle<>(newReference));
}

inline boost::python::object intObject(int64_t value) {
    return ownedObject(PyLong_FromLongLong(value));
}

inline boost::python::object floatObject(double value) {
    return ownedObject(PyFloat_FromDouble(value));
}

inline boost::python::object boolObject(bool value) {
    return ownedObject(PyBool_FromLong(value ? 1 : 0));
}

}  // namespace API2Py
