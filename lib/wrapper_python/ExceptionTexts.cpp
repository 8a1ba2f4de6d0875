#include "wrapper_python/ExceptionTexts.h"

#include <boost/numeric/conversion/converter_policies.hpp>
#include <boost/python.hpp>

#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

#include "wrapper_python/NotBuilt.h"
#include "wrapper_python/PyValues.h"

namespace API2Py {
namespace {

// The Python exception type Boost.Python's own translation gives each kind of C++ exception; a
// function this build lacks raises NotImplementedError.
PyObject* pythonTypeOf(const std::exception& error) {
    if (dynamic_cast<const NotBuiltError*>(&error) != nullptr) return PyExc_NotImplementedError;
    if (dynamic_cast<const boost::numeric::bad_numeric_cast*>(&error) != nullptr) return PyExc_OverflowError;
    if (dynamic_cast<const std::out_of_range*>(&error) != nullptr) return PyExc_IndexError;
    if (dynamic_cast<const std::invalid_argument*>(&error) != nullptr) return PyExc_ValueError;
    return PyExc_RuntimeError;
}

}  // namespace

void raiseInPython(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
        PyErr_NoMemory();
        return;
    }
    const char* text = error.what();
    PyObject* message = newTextReference(text, std::strlen(text));
    if (message == nullptr) return;  // no memory: that error is raised instead
    PyErr_SetObject(pythonTypeOf(error), message);
    Py_DECREF(message);
}

}  // namespace API2Py
