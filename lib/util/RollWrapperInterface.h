#pragma once
// What a logger offers its callers: one line object per level, and a flush of its roll.
#include <cstdint>

#include "util/LogStream.h"

namespace sdkzif {

class RollWrapperInterface {
public:
    virtual ~RollWrapperInterface() = default;

    virtual LogStream zif() = 0;
    virtual LogStream info() = 0;
    virtual LogStream debug() = 0;
    virtual LogStream warn() = 0;
    virtual LogStream error() = 0;
    virtual LogStream any() = 0;
    virtual LogStream log(int32_t level) = 0;

    // Has the roll write its pending lines now.
    virtual void flush() = 0;
};

}  // namespace sdkzif
