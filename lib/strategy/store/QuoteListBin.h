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

// Calls `onQuote` once per quote of a stored tick blob, in stored order. An empty blob holds no
// list (a day stored without ticks) and gives none. Any other blob must hold the list and be read
// whole (requireReadWhole: a newer writer's fields are read past): a damaged head would otherwise
// read as "no list" and a day of ticks as an empty one. The list is decoded whole before the
// first call, so a blob that does not read raises the codec's exception without any call.
void forEachQuoteInBin(const std::string& bin, const std::function<void(algo::Quote)>& onQuote);

}  // namespace ryn
