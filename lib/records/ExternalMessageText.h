#pragma once
// The text that a free-text message to the strategy server (algo::EVExternalMsg) carries.
#include <cstddef>
#include <string>

namespace ryn {

class ExternalMessageText {
public:
    static constexpr std::size_t kMaxLength = 1000;
    static constexpr std::size_t kKeptLength = 999;

    // A text of at most 1000 bytes as given; a longer one as its first 999 bytes followed by
    // "...". The cut backs off to the start of a UTF-8 character so that no character is split
    // (an ASCII text is cut at exactly 999 bytes).
    static std::string limit(const std::string& text);
};

}  // namespace ryn
