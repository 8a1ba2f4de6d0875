#pragma once
// A C++ exception reaches Python as Boost.Python would raise it (MemoryError, OverflowError,
// IndexError, ValueError, else RuntimeError; NotImplementedError for a function this build
// lacks), but with its text decoded the module's way: a text that carries outside bytes that are
// not UTF-8 (a corrupted symbol in "symbol not exist: '…'") keeps its message, with those bytes
// replaced, instead of losing it.
#include <exception>

namespace API2Py {

// Sets the Python error that `error` becomes (MemoryError when even that fails).
void raiseInPython(const std::exception& error);

}  // namespace API2Py
