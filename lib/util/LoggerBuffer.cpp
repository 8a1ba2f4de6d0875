/*
 * Implements the growable put area that collects a log line for the roll. Writes land in buffer_
 * through the streambuf put pointers; overflow doubles the area until MAX_BUFFER_SIZE and after
 * that sends the full area to the roll before taking the byte. sync copies the collected text out,
 * resets the put area and passes the text to the roll's write.
 */
#include "util/LoggerBuffer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace sdkzif {

LoggerBuffer::LoggerBuffer(const TC_AutoPtr<TC_LoggerRoll>& roll, int64_t initialSize) : roll_(roll) {
    // No roll or no positive size leaves no put area, so the first byte goes to overflow, which
    // with a roll set grows the area from one byte.
    if (!roll_ || initialSize <= 0) return;
    size_ = std::min(initialSize, MAX_BUFFER_SIZE);
    buffer_.reset(new char[static_cast<size_t>(size_)]);
    setp(buffer_.get(), buffer_.get() + size_);
}

LoggerBuffer::~LoggerBuffer() {
    try {
        sync();
    } catch (...) {
        // The roll's failure to write the last text must not escape a destructor.
    }
}

void LoggerBuffer::reserve(int64_t newSize) {
    if (newSize <= size_) return;
    newSize = std::min(newSize, MAX_BUFFER_SIZE);
    const std::ptrdiff_t used = pptr() - pbase();
    std::unique_ptr<char[]> grown(new char[static_cast<size_t>(newSize)]);
    if (used > 0) std::memcpy(grown.get(), pbase(), static_cast<size_t>(used));
    buffer_ = std::move(grown);
    size_ = newSize;
    setp(buffer_.get(), buffer_.get() + size_);
    // setp put the write position back at the start; pbump moves it past the kept text.
    pbump(static_cast<int>(used));
}

LoggerBuffer::int_type LoggerBuffer::overflow(int_type character) {
    if (!roll_) return 0;
    if (size_ < MAX_BUFFER_SIZE) {
        // E.g. a 100-byte area grows to 200, 400 and so on, never past 10 MiB.
        reserve(std::max<int64_t>(size_ * 2, 1));
    } else {
        sync();
    }
    if (traits_type::eq_int_type(character, traits_type::eof())) return 0;
    return sputc(traits_type::to_char_type(character));
}

std::streamsize LoggerBuffer::xsputn(const char* text, std::streamsize length) {
    // Reporting every byte as taken keeps the stream from marking itself bad when no roll is set.
    if (!roll_) return length;
    return std::basic_streambuf<char>::xsputn(text, length);
}

int LoggerBuffer::sync() {
    const std::ptrdiff_t used = pptr() - pbase();
    if (used > 0 && roll_) {
        // The put area is emptied even when the roll fails, so one bad line never sticks.
        std::string text(pbase(), static_cast<size_t>(used));
        setp(buffer_.get(), buffer_.get() + size_);
        roll_->write(text);
        return 0;
    }
    setp(buffer_.get(), buffer_.get() + size_);
    return 0;
}

// The buffer is output only; a read sees end of input.
LoggerBuffer::int_type LoggerBuffer::underflow() { return traits_type::eof(); }

}  // namespace sdkzif
