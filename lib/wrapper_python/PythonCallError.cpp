/*
 * Carries a Python error as three shared references that outlive the interpreter call that raised
 * it. fetchPending takes the pending error, restore raises it again, and describe formats it
 * through Python's traceback module. All three need the interpreter lock held by the caller. The
 * references are released by the deleter from own, which can run on any thread after the last copy
 * is gone.
 */
#include "wrapper_python/PythonCallError.h"

#include <boost/python.hpp>

#include "wrapper_python/GilGuards.h"

namespace API2Py {

namespace bp = boost::python;

PythonCallError::Reference PythonCallError::own(PyObject* object) {
    // The last copy may be dropped on a thread without the lock, so the lock is taken for the
    // decrement. After the interpreter has finalised, the decrement is skipped.
    return Reference(object, [](PyObject* owned) {
        if (owned != nullptr && Py_IsInitialized()) {
            GilHeld gil;
            Py_DECREF(owned);
        }
    });
}

PythonCallError::PythonCallError(PyObject* type, PyObject* value, PyObject* traceback)
    : type_(own(type)), value_(own(value)), traceback_(own(traceback)) {}

PythonCallError PythonCallError::fetchPending() {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    // Normalising makes value an exception instance. Fetch may leave it as a bare argument or
    // null.
    PyErr_NormalizeException(&type, &value, &traceback);
    if (traceback != nullptr && value != nullptr) {
        // Storing the traceback on the exception instance keeps it in __traceback__ when the error
        // is raised again.
        PyException_SetTraceback(value, traceback);
    }
    return PythonCallError(type, value, traceback);
}

void PythonCallError::restore() const {
    // PyErr_Restore steals one reference to each argument, so each is increfed first. This
    // object's own references stay valid for later restores.
    Py_XINCREF(type_.get());
    Py_XINCREF(value_.get());
    Py_XINCREF(traceback_.get());
    PyErr_Restore(type_.get(), value_.get(), traceback_.get());
}

std::string PythonCallError::describe() const {
    try {
        const bp::object format = bp::import("traceback").attr("format_exception");
        // A missing part is passed as None, which format_exception accepts.
        const bp::object lines = format(bp::object(bp::borrowed(type_ ? type_.get() : Py_None)),
                                        bp::object(bp::borrowed(value_ ? value_.get() : Py_None)),
                                        bp::object(bp::borrowed(traceback_ ? traceback_.get() : Py_None)));
        return bp::extract<std::string>(bp::str("").join(lines));
    } catch (const bp::error_already_set&) {
        // Leaves no pending error behind the fallback text.
        PyErr_Clear();
        return "a Python error that cannot be formatted";
    }
}

}  // namespace API2Py
