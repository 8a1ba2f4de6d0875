#pragma once
// A Python error raised inside a strategy callback, carried through the engine's native frames
// to the Python caller. It is deliberately not a std::exception: the engine's loop lets such an
// exception leave waitForShutdown instead of turning it into a text, so the caller can raise the
// very same Python exception, traceback included.
#include <Python.h>

#include <memory>
#include <string>

namespace API2Py {

class PythonCallError {
public:
    // Takes the interpreter's pending error (the caller holds the interpreter lock).
    static PythonCallError fetchPending();

    // Makes the error pending again (interpreter lock held); the object keeps no reference.
    void restore() const;
    // The error's type name and text, with its traceback, as Python prints them.
    std::string describe() const;

private:
    using Reference = std::shared_ptr<PyObject>;
    PythonCallError(PyObject* type, PyObject* value, PyObject* traceback);
    static Reference own(PyObject* object);

    // Released under the interpreter lock, wherever the last copy goes.
    Reference type_;
    Reference value_;
    Reference traceback_;
};

}  // namespace API2Py
