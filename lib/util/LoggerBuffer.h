#pragma once
// The logger's stream buffer: collects the text of a line and, when the logger flushes its stream
// after each line, hands the text to the log roll as one string. The buffer is reused for every
// line and only grows, by doubling, up to 10 MiB; a longer line reaches the roll in pieces of
// exactly 10 MiB followed by the rest. A buffer without a roll discards everything.
#include <cstdint>
#include <memory>
#include <streambuf>

#include "util/TC_AutoPtr.h"
#include "util/TC_LoggerRoll.h"

namespace sdkzif {

class LoggerBuffer : public std::basic_streambuf<char> {
public:
    static constexpr int64_t MAX_BUFFER_SIZE = 10485760;

    LoggerBuffer(const TC_AutoPtr<TC_LoggerRoll>& roll, int64_t initialSize);
    ~LoggerBuffer() override;

    LoggerBuffer(const LoggerBuffer&) = delete;
    LoggerBuffer& operator=(const LoggerBuffer&) = delete;

    // Grows the buffer to `newSize` (at most MAX_BUFFER_SIZE), keeping the text written so far.
    void reserve(int64_t newSize);

    int64_t capacity() const { return size_; }

protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* text, std::streamsize length) override;
    int sync() override;
    int_type underflow() override;

private:
    TC_AutoPtr<TC_LoggerRoll> roll_;
    std::unique_ptr<char[]> buffer_;
    int64_t size_ = 0;
};

}  // namespace sdkzif
