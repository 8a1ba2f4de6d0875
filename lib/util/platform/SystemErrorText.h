#pragma once
// The operating system's message for an error number, and the calling thread's last error.
// Stands in for FormatMessageA/GetLastError: on Linux the numbers are errno values.
#include <string>

namespace sdkzif {
namespace platform {

// The system's text for `code` (strerror_r), or "ErrorCode=" and the code in signed decimal
// when the system has no message for that number.
std::string systemErrorText(int code);

// The calling thread's last system error number (errno).
int lastSystemErrorCode();

}  // namespace platform
}  // namespace sdkzif
