#pragma once
// A fresh directory under the system's temporary directory, removed with its contents when the
// object goes out of scope.
#include <stdlib.h>

#include <stdexcept>
#include <string>

#include "util/TC_FileUtil.h"

namespace kolvex3test {

class ScratchDirectory {
public:
    explicit ScratchDirectory(const std::string& label = "kolvex3") {
        std::string pattern = "/tmp/" + label + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
        path_ = pattern;
    }
    ~ScratchDirectory() { sdkzif::TC_FileUtil::removePath(path_, true); }

    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace kolvex3test
