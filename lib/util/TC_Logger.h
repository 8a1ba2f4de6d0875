#pragma once
// The process's logger and the log-line macros.
//
// Every log statement of the system is written with one of the macros at the end of this file:
//
//   KLOG_ERROR("connect failed|host=" << host << "|ret=" << ret);
//   KLOG_INFO("StrategyProxy shut down..");
//   KLOG_DEBUG("event|id=" << id);
//
// The message is evaluated only when the line passes the level test. A stored line is the head
// (local date and time, "|", and after the log set-up the level name and "|"), then "[", the
// source file's base name, "::", the qualified function name, "::", the line number, a blank,
// the thread id, "]", "|", the message and a newline.
#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <ostream>
#include <string>

#include "util/LogLevel.h"
#include "util/LogSite.h"
#include "util/LogStream.h"
#include "util/LoggerBuffer.h"
#include "util/TC_DefaultWriteT.h"
#include "util/TC_RollByTime.h"
#include "util/TC_TimeProvider.h"
#include "util/platform/LocalTime.h"
#include "util/platform/ThreadId.h"

namespace sdkzif {

template <typename WriteT, template <typename> class RollPolicy>
class TC_Logger : public RollPolicy<WriteT>::RollWrapperI {
public:
    // Head options, summed in the flags.
    enum HeadFlag : int32_t {
        HAS_TIME = 1,    // date and time
        HAS_PID = 2,     // thread id
        HAS_LEVEL = 4,   // level name
        HAS_MTIME = 8,   // date and time with milliseconds (instead of HAS_TIME)
    };

    static constexpr int32_t HEAD_BUFFER_SIZE = 128;
    static constexpr int64_t LINE_BUFFER_SIZE = 1024;

    TC_Logger() : buffer_(TC_AutoPtr<TC_LoggerRoll>(this->roll_), LINE_BUFFER_SIZE), output_(&buffer_) {}

    LogStream zif() override { return stream(LOG_LEVEL_ZIF); }
    LogStream info() override { return stream(LOG_LEVEL_INFO); }
    LogStream debug() override { return stream(LOG_LEVEL_DEBUG); }
    LogStream warn() override { return stream(LOG_LEVEL_WARN); }
    LogStream error() override { return stream(LOG_LEVEL_ERROR); }
    LogStream any() override { return stream(LOG_LEVEL_ANY); }
    LogStream log(int32_t level) override { return stream(level); }

    // Sets the level by its name ("NONE", "ERROR", "WARN", "INFO", "DEBUG", "ZIF", exact case):
    // 0 on success; -1, with the level unchanged, for any other name.
    int setLogLevel(const std::string& name) {
        const int32_t level = logLevelOfName(name);
        if (level < 0) return -1;
        level_.store(level, std::memory_order_relaxed);
        return 0;
    }

    // Read without a lock by every call site; a line racing a level change may go either way.
    int32_t getLevel() const { return level_.load(std::memory_order_relaxed); }

    // Adds (or with `add` false removes) head options.
    void modFlag(int32_t flag, bool add = true) {
        if (add) {
            flags_.fetch_or(flag, std::memory_order_relaxed);
        } else {
            flags_.fetch_and(~flag, std::memory_order_relaxed);
        }
    }
    bool hasFlag(int32_t flag) const { return (flags_.load(std::memory_order_relaxed) & flag) != 0; }

    // A line object for `level`: without a target (nothing formatted, no lock taken) when the
    // level is filtered out, else with its head already written.
    LogStream stream(int32_t level) {
        if (level > getLevel()) return LogStream(nullptr, nullptr);
        char head[HEAD_BUFFER_SIZE] = {};
        formatHead(head, HEAD_BUFFER_SIZE - 1, level);
        LogStream line(&output_, &mutex_);
        line << static_cast<const char*>(head);
        return line;
    }

    // Appends the head of a line of `level` to the text in `buffer`, which has room for `size`
    // characters besides the terminating zero.
    void formatHead(char* buffer, size_t size, int32_t level) const {
        const int32_t flags = flags_.load(std::memory_order_relaxed);
        size_t used = std::char_traits<char>::length(buffer);
        if ((flags & (HAS_TIME | HAS_MTIME)) != 0) appendDateTime(buffer, size, used, flags);
        if ((flags & HAS_PID) != 0) {
            append(buffer, size, used, "%" PRIu64 "%s", platform::currentThreadId(), separator_.c_str());
        }
        if ((flags & HAS_LEVEL) != 0) {
            append(buffer, size, used, "%s%s", logLevelName(level), separator_.c_str());
        }
    }

private:
    template <typename... Args>
    static void append(char* buffer, size_t size, size_t& used, const char* format, Args... args) {
        if (used >= size) return;
        const int written = std::snprintf(buffer + used, size + 1 - used, format, args...);
        if (written > 0) used = std::min(size, used + static_cast<size_t>(written));
    }

    // The time provider's cached second in the machine's local time (its zone rules).
    void appendDateTime(char* buffer, size_t size, size_t& used, int32_t flags) const {
        TC_TimeProvider* clock = TC_TimeProvider::getInstance();
        std::tm local {};
        platform::localFieldsOf(clock->getNowSeconds(), local);
        const int year = local.tm_year + 1900;
        const int month = local.tm_mon + 1;
        if ((flags & HAS_MTIME) != 0) {
            const int64_t milliseconds = clock->getNowMs() % 1000;
            append(buffer, size, used,
                   bracketed_ ? "[%04d-%02d-%02d %02d:%02d:%02d.%03" PRId64 "]%s"
                              : "%04d-%02d-%02d %02d:%02d:%02d.%03" PRId64 "%s",
                   year, month, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, milliseconds,
                   separator_.c_str());
        } else {
            append(buffer, size, used,
                   bracketed_ ? "[%04d-%02d-%02d %02d:%02d:%02d]%s" : "%04d-%02d-%02d %02d:%02d:%02d%s",
                   year, month, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                   separator_.c_str());
        }
    }

    std::atomic<int32_t> flags_{HAS_TIME};
    std::atomic<int32_t> level_{LOG_LEVEL_DEBUG};
    LoggerBuffer buffer_;
    std::ostream output_;  // writes into buffer_; guarded by mutex_
    std::mutex mutex_;
    const std::string separator_ = "|";
    const bool bracketed_ = false;
};

// The logger type of the process.
using TC_DefaultLogger = TC_Logger<TC_DefaultWriteT, TC_RollByTime>;
extern template class TC_Logger<TC_DefaultWriteT, TC_RollByTime>;

// The process's logger: created on first use and never destroyed, so threads may log until the
// process ends. Until the log set-up it writes every line at once to standard output.
inline TC_DefaultLogger& globalLogger() {
    static TC_DefaultLogger* const logger = new TC_DefaultLogger();
    return *logger;
}

}  // namespace sdkzif

// One log line at `levelValue` through the accessor `accessor`; the fixed part of the line is
// made once per statement.
#define KOLVEX3_LOG_LINE(levelValue, accessor, ...)                                                   \
    do {                                                                                              \
        ::sdkzif::TC_DefaultLogger& kolvex3Logger = ::sdkzif::globalLogger();                         \
        if (kolvex3Logger.getLevel() >= (levelValue)) {                                               \
            static const ::sdkzif::LogSite kolvex3LogSite(__FILE__, __PRETTY_FUNCTION__, __LINE__);   \
            kolvex3Logger.accessor() << kolvex3LogSite.prefix() << ::sdkzif::platform::currentThreadId() \
                                     << "]|" << __VA_ARGS__ << '\n';                                  \
        }                                                                                             \
    } while (0)

#define KLOG_ERROR(...) KOLVEX3_LOG_LINE(::sdkzif::LOG_LEVEL_ERROR, error, __VA_ARGS__)
#define KLOG_WARN(...) KOLVEX3_LOG_LINE(::sdkzif::LOG_LEVEL_WARN, warn, __VA_ARGS__)
#define KLOG_INFO(...) KOLVEX3_LOG_LINE(::sdkzif::LOG_LEVEL_INFO, info, __VA_ARGS__)
#define KLOG_DEBUG(...) KOLVEX3_LOG_LINE(::sdkzif::LOG_LEVEL_DEBUG, debug, __VA_ARGS__)
