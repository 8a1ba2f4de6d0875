#pragma once
// The interpreter lock around native work: held while Python objects are made or called,
// released while the thread only waits.
#include <Python.h>

namespace API2Py {

// Holds the interpreter lock for the scope, whether or not the thread held it already.
class GilHeld {
public:
    GilHeld() : state_(PyGILState_Ensure()) {}
    ~GilHeld() { PyGILState_Release(state_); }
    GilHeld(const GilHeld&) = delete;
    GilHeld& operator=(const GilHeld&) = delete;

private:
    PyGILState_STATE state_;
};

// Lets other Python threads run for the scope; the calling thread must hold the lock.
class GilReleased {
public:
    GilReleased() : state_(PyEval_SaveThread()) {}
    ~GilReleased() { PyEval_RestoreThread(state_); }
    GilReleased(const GilReleased&) = delete;
    GilReleased& operator=(const GilReleased&) = delete;

private:
    PyThreadState* state_;
};

}  // namespace API2Py
