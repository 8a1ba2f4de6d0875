#pragma once
// The version of this client kit: sent in the login request and shown to the strategy.

namespace ryn {

inline constexpr const char KIT_VERSION[] = "1.0.1664";

}  // namespace ryn
