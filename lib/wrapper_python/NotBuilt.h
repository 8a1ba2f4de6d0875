#pragma once
// A function of the module whose native service is not part of this build raises Python's
// NotImplementedError naming the function (ExceptionTexts.h), instead of doing something else
// silently.
#include <stdexcept>
#include <string>

namespace API2Py {

class NotBuiltError : public std::logic_error {
public:
    explicit NotBuiltError(const std::string& functionName);
};

// Throws NotBuiltError for the function, written as "Class.function".
[[noreturn]] void notBuilt(const char* functionName);

}  // namespace API2Py
