#pragma once
// A C++ exception reaches Python as Boost.Python would raise it (MemoryError, OverflowError,
// IndexError, ValueError, else RuntimeError), but with its text decoded the module's way: a text
// that carries outside bytes that are not UTF-8 (a corrupted symbol in "symbol not exist: '…'")
// keeps its message, with those bytes replaced, instead of losing it.
namespace API2Py {

// Registered first, so that translators of the module's own exception types (registered after
// it) are tried before it.
void registerExceptionTranslator();

}  // namespace API2Py
