#pragma once
// A console writer that records what a preparation pass writes, read by the test's thread while
// the pass writes from its own. The record lives as long as any writer handed out.
#include <memory>
#include <mutex>
#include <string>

#include "strategy/data/ConsoleProgress.h"

namespace kolvex3test {

class RecordedConsole {
public:
    ryn::ConsoleProgress::Writer writer() const {
        return [record = _record](const std::string& text) {
            std::lock_guard<std::mutex> lock(record->mutex);
            record->text += text;
        };
    }

    std::string text() const {
        std::lock_guard<std::mutex> lock(_record->mutex);
        return _record->text;
    }

private:
    struct Record {
        std::mutex mutex;
        std::string text;
    };
    std::shared_ptr<Record> _record = std::make_shared<Record>();
};

}  // namespace kolvex3test
