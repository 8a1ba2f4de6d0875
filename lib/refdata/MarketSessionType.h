#pragma once
// The state of a market within one time slot. The session operations produce only MST_OPEN and
// MST_CLOSE; the other states exist for their names.
namespace ryn {

enum MarketSessionType : int {
    MST_OPEN = 0,
    MST_CLOSE = 1,
    MST_BEFORE_OPEN = 2,
    MST_AFTER_CLOSE = 3,
    MST_AFTER_OPEN = 4,
    MST_BEFORE_CLOSE = 5,
};

}  // namespace ryn
