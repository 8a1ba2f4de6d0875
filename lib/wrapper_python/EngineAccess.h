#pragma once
// The engine singleton as the module's functions reach it, and the module's exit hook.
#include <memory>

#include "wrapper_python/StrategyProxyPython.h"

namespace API2Py {

// The process's engine, created on first use.
std::shared_ptr<ryn::StrategyProxyPython> engine();

// Registers with Python's atexit a hook that terminates a running engine, drops every Python
// reference the bridge holds and releases a data session, before the interpreter finalises.
void registerExitHook();

}  // namespace API2Py
