#pragma once
// The binary form in which the K-bar cache keeps a day's ticks: the quotes as a list at tag 0 of
// a fresh tag/type stream (precision 255 at the start).
#include <functional>
#include <string>
#include <vector>

#include "records/algo/Quote.h"
#include "strategy/store/ObjToBin.h"

namespace ryn {

// The list head, the count, then each quote as a nested record; an empty list is 09 0C.
template <>
std::string objToBin<std::vector<algo::Quote>>(const std::vector<algo::Quote>& quotes);

// Calls `onQuote` once per quote of the list, in stored order; an empty text holds no list and
// gives no call. Bytes that do not decode raise the codec's exception.
void forEachQuoteInBin(const std::string& bin, const std::function<void(const algo::Quote&)>& onQuote);

}  // namespace ryn
