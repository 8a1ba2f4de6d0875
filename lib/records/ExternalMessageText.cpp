#include "records/ExternalMessageText.h"

namespace ryn {

namespace {

bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

}  // namespace

std::string ExternalMessageText::limit(const std::string& text) {
    if (text.size() <= kMaxLength) return text;
    std::size_t cut = kKeptLength;
    // A UTF-8 character is at most 4 bytes: at most 3 continuation bytes to step back over.
    for (int step = 0; step < 3 && cut > 0 && isContinuationByte(text[cut]); ++step) --cut;
    return text.substr(0, cut) + "...";
}

}  // namespace ryn
