/*
 * Takes the bridge lock with the interpreter lock released whenever the caller holds it, then
 * acquires the interpreter lock; the destructor gives both back in reverse order.
 */
#include "wrapper_python/BridgeSection.h"

#include "wrapper_python/GilGuards.h"

namespace API2Py {

namespace {

void lockWithoutInterpreterLock(ryn::BridgeLock& lock) {
    if (PyGILState_Check() == 0) {
        lock.lock();
        return;
    }
    GilReleased released;
    lock.lock();
}

}  // namespace

BridgeSection::BridgeSection(ryn::BridgeLock& lock) : lock_(lock) {
    lockWithoutInterpreterLock(lock_);
    gil_ = PyGILState_Ensure();
}

BridgeSection::~BridgeSection() {
    PyGILState_Release(gil_);
    lock_.unlock();
}

}  // namespace API2Py
