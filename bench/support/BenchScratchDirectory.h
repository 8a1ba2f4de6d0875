/*
 * A mkdtemp name is unique, so concurrent runs never share a directory; copying is deleted so one
 * owner alone removes the tree.
 */
#pragma once
// A fresh directory under /tmp for one benchmark, removed with its contents afterwards.
#include <stdlib.h>

#include <stdexcept>
#include <string>

#include "util/TC_FileUtil.h"

namespace kolvex3bench {

class BenchScratchDirectory {
public:
    explicit BenchScratchDirectory(const std::string& label) {
        std::string pattern = "/tmp/" + label + "-XXXXXX";
        // mkdtemp fills in the six X's in place, so the pattern must be a writable string whose
        // filled-in value becomes the path.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
        path_ = pattern;
    }
    ~BenchScratchDirectory() { sdkzif::TC_FileUtil::removePath(path_, true); }
    BenchScratchDirectory(const BenchScratchDirectory&) = delete;
    BenchScratchDirectory& operator=(const BenchScratchDirectory&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace kolvex3bench
