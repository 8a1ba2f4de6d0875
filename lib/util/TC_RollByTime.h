#pragma once
// A log roll whose file name carries the current time formatted with a strftime format, so that
// a new file begins whenever that text changes ("%Y%m%d": one file per day). The file is chosen
// when a batch is written, by the time of that write. It stays open between batches and is
// reopened on a change of the time text or when more than 10 seconds have passed since the last
// reopen (a file deleted meanwhile is then created anew). Without a path the lines go to
// standard output.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

#include "util/RollWrapperBase.h"
#include "util/TC_Exception.h"
#include "util/TC_FileUtil.h"
#include "util/TC_LoggerRoll.h"
#include "util/TC_Logger_Exception.h"
#include "util/TC_TimeProvider.h"
#include "util/TC_TimeUtil.h"

namespace sdkzif {

template <typename WriteT>
class TC_RollByTime : public TC_LoggerRoll {
public:
    using RollWrapperI = RollWrapperBase<TC_RollByTime<WriteT>>;

    static constexpr int64_t REOPEN_INTERVAL_SECONDS = 10;

    TC_RollByTime() : lastReopenSeconds_(TC_TimeUtil::nowMs() / 1000) {}

    // Where the files go: path + joiner + time text (+ ".log" with `withLogSuffix`). A file open
    // for another path is closed, so the next batch goes to the new place at once.
    void init(const std::string& path, const std::string& timeFormat, bool withLogSuffix = true,
              const std::string& joiner = "_") {
        std::lock_guard<std::mutex> lock(fileLock_);
        if (path != path_ || joiner != joiner_ || withLogSuffix != withLogSuffix_) file_.close();
        path_ = path;
        timeFormat_ = timeFormat;
        withLogSuffix_ = withLogSuffix;
        joiner_ = joiner;
        currentTimeText_ = TC_TimeUtil::nowToString(timeFormat_);
    }

    // Raises TC_Logger_Exception when the file cannot be opened; the batch is then lost and the
    // next one tries again.
    void roll(const LineList& lines) override {
        std::lock_guard<std::mutex> lock(fileLock_);
        if (path_.empty()) {
            writer_.write(std::cout, lines);
            return;
        }
        selectFile(currentSeconds());
        if (!file_.is_open()) openFile();
        writer_.write(file_, lines);
    }

    // Closes the open file; the next batch opens it again. The logging service closes it when it
    // stops, so that a run leaves no log file open behind it.
    void closeFile() {
        std::lock_guard<std::mutex> lock(fileLock_);
        file_.close();
    }

protected:
    // The time that chooses the file: the time provider's cached second.
    virtual int64_t currentSeconds() const { return TC_TimeProvider::getInstance()->getNowSeconds(); }

private:
    void selectFile(int64_t now) {
        const std::string timeText = TC_TimeUtil::formatTime(now, timeFormat_);
        if (timeText != currentTimeText_) {
            currentTimeText_ = timeText;
            file_.close();
        }
        // Unsigned, so that a clock that went back also reopens.
        if (static_cast<uint64_t>(now - lastReopenSeconds_) > static_cast<uint64_t>(REOPEN_INTERVAL_SECONDS)) {
            lastReopenSeconds_ = now;
            file_.close();
        }
    }

    void openFile() {
        const std::string fileName = path_ + joiner_ + currentTimeText_ + (withLogSuffix_ ? ".log" : "");
        // A failure to make the directory shows as the open's failure.
        TC_FileUtil::makeDirs(TC_FileUtil::getDirectory(path_));
        file_.clear();
        file_.open(fileName, std::ios::out | std::ios::app);
        if (!file_.is_open()) {
            const int systemCode = TC_Exception::getSystemCode();
            throw TC_Logger_Exception("[TC_RollByTime::roll]:fopen fail: " + fileName, systemCode);
        }
    }

    std::mutex fileLock_;  // guards everything below
    std::string path_;
    std::string timeFormat_;
    std::string currentTimeText_;
    std::ofstream file_;
    WriteT writer_;
    int64_t lastReopenSeconds_;
    bool withLogSuffix_ = true;
    std::string joiner_ = "_";
};

}  // namespace sdkzif
