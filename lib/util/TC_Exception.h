#pragma once
// The framework's exception: a message and an int code. Every exception thrown by the system's
// own code derives from it (apart from the binary decoder's and the singletons' dead-instance
// error), each derivative being a distinct type.
#include <exception>
#include <string>

namespace sdkzif {

class TC_Exception : public std::exception {
public:
    // Error code 0, the message as given.
    explicit TC_Exception(const std::string& message);

    // The message, " :" and the system's text for `errorCode` (see getSystemErrorText).
    TC_Exception(const std::string& message, int errorCode);

    TC_Exception(const TC_Exception&) = default;
    TC_Exception& operator=(const TC_Exception&) = default;
    ~TC_Exception() noexcept override = default;

    const char* what() const noexcept override;
    int getErrCode() const noexcept { return errorCode_; }

    // The operating system's message for an error number, or "ErrorCode=" and the number.
    static std::string getSystemErrorText(int errorCode);

    // The calling thread's last system error number.
    static int getSystemCode();

private:
    int errorCode_;
    std::string message_;
};

}  // namespace sdkzif
