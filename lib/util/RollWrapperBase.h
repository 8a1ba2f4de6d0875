#pragma once
// The part of a logger that owns its roll: a new roll made at construction and never replaced.
#include "util/RollWrapperInterface.h"
#include "util/TC_AutoPtr.h"

namespace sdkzif {

template <typename Roll>
class RollWrapperBase : public RollWrapperInterface {
public:
    RollWrapperBase() : roll_(new Roll()) {}

    const TC_AutoPtr<Roll>& getRoll() const { return roll_; }

    void flush() override { roll_->flush(); }

protected:
    TC_AutoPtr<Roll> roll_;
};

}  // namespace sdkzif
