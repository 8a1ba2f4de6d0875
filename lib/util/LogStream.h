#pragma once
// One log line being written. The logger hands it out with the line's head already in it; the
// caller streams the message into it, and at the end of the statement its destructor writes the
// whole line to the logger's output stream under the logger's mutex. A line whose level was
// filtered out has no target: insertions do nothing and nothing is written.
// A LogStream belongs to the thread that made it.
#include <mutex>
#include <ostream>
#include <sstream>

namespace sdkzif {

class LogStream {
public:
    // `target` null: the line is discarded.
    LogStream(std::ostream* target, std::mutex* targetMutex) : target_(target), mutex_(targetMutex) {}

    LogStream(LogStream&& other) noexcept
        : text_(std::move(other.text_)), target_(other.target_), mutex_(other.mutex_) {
        other.target_ = nullptr;
    }
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;
    LogStream& operator=(LogStream&&) = delete;

    ~LogStream() { writeOut(); }

    template <typename T>
    LogStream& operator<<(const T& value) {
        if (target_ != nullptr) text_ << value;
        return *this;
    }

    // Stream manipulators such as std::hex.
    LogStream& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
        if (target_ != nullptr) manipulator(text_);
        return *this;
    }

    bool isWritten() const { return target_ != nullptr; }

private:
    // A failure of one line (a bad stream state, a roll that cannot open its file) must not stop
    // later lines, nor escape a destructor.
    void writeOut() noexcept {
        if (target_ == nullptr) return;
        try {
            const std::string line = text_.str();
            std::lock_guard<std::mutex> lock(*mutex_);
            target_->clear();
            target_->write(line.data(), static_cast<std::streamsize>(line.size()));
            target_->flush();
        } catch (...) {
        }
    }

    std::ostringstream text_;
    std::ostream* target_;
    std::mutex* mutex_;
};

}  // namespace sdkzif
