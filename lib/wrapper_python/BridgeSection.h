#pragma once
// Entry into the strategy bridge, from any thread: the bridge lock first, the interpreter lock
// second. A callback runs Python code with the bridge lock held, and that code can hand the
// interpreter lock to another Python thread (a sleep, a join, I/O); a thread that waited for the
// bridge lock while holding the interpreter lock would then never let the callback finish. So
// the bridge lock is always waited for with the interpreter lock released, and the interpreter
// lock is taken (back) once the bridge lock is held.
#include <Python.h>

#include "wrapper_python/BridgeLock.h"

namespace API2Py {

class BridgeSection {
public:
    // Throws what BridgeLock::lock throws (the calling thread holds the bridge already), with
    // the interpreter lock as the caller had it.
    explicit BridgeSection(ryn::BridgeLock& lock);
    ~BridgeSection();
    BridgeSection(const BridgeSection&) = delete;
    BridgeSection& operator=(const BridgeSection&) = delete;

private:
    ryn::BridgeLock& lock_;
    PyGILState_STATE gil_;
};

}  // namespace API2Py
