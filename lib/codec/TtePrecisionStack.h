#pragma once

#include <cstddef>
#include <vector>

namespace sdkzif
{

// Last-in, first-out store of the precisions saved by the record brackets of a reader or writer.
// Brackets nest as deep as records do (a reader caps nesting at kTteMaxNestingDepth), so the
// first levels live inside the stream object and decoding a record allocates nothing for them;
// deeper levels spill into a vector.
template <typename Byte>
class TtePrecisionStack
{
public:
    void push(Byte precision)
    {
        if (size_ < kInlineLevels)
            inline_[size_] = precision;
        else
            spilled_.push_back(precision);
        ++size_;
    }

    // Removes the last saved precision into `precision`; false when nothing is saved.
    bool pop(Byte& precision)
    {
        if (size_ == 0)
            return false;
        --size_;
        if (size_ < kInlineLevels)
        {
            precision = inline_[size_];
        }
        else
        {
            precision = spilled_.back();
            spilled_.pop_back();
        }
        return true;
    }

    std::size_t size() const { return size_; }

private:
    static constexpr std::size_t kInlineLevels = 32;

    Byte inline_[kInlineLevels] = {};
    std::size_t size_ = 0;
    std::vector<Byte> spilled_;
};

}  // namespace sdkzif
