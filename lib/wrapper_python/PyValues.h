#pragma once
// New Python objects from native values. Each returns an owned reference and raises the
// pending Python error as boost::python::error_already_set when the interpreter refuses (no
// memory).
#include <boost/python.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace API2Py {

// Text as a Python str: UTF-8 is decoded as it stands; bytes that are not UTF-8 (a server
// record's corrupted text) become U+FFFD, so outside text never raises in a strategy. A new
// reference, or null with the Python error set (no memory).
PyObject* newTextReference(const char* data, size_t size);

inline PyObject* newTextReference(const std::string& text) { return newTextReference(text.data(), text.size()); }

// Takes ownership of a new reference; a null pointer raises the pending Python error.
inline boost::python::object ownedObject(PyObject* newReference) {
    return boost::python::object(boost::python::handle<>(newReference));
}

inline boost::python::object textObject(const std::string& text) { return ownedObject(newTextReference(text)); }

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
