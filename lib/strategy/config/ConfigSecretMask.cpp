#include "strategy/config/ConfigSecretMask.h"

#include <cstddef>

namespace ryn {

namespace {

const char* const kSecretKeys[] = {"passwd", "token"};
const char* const kMaskedValue = "\"***\"";

bool isBlank(char character) {
    return character == ' ' || character == '\t' || character == '\r' || character == '\n';
}

bool isQuote(char character) { return character == '"' || character == '\''; }

std::size_t skipBlanks(const std::string& text, std::size_t at) {
    while (at < text.size() && isBlank(text[at])) ++at;
    return at;
}

// The position just after the quoted text that starts at `at`; escapes are stepped over.
std::size_t endOfQuoted(const std::string& text, std::size_t at) {
    const char quote = text[at];
    for (std::size_t next = at + 1; next < text.size(); ++next) {
        if (text[next] == '\\') {
            ++next;
        } else if (text[next] == quote) {
            return next + 1;
        }
    }
    return text.size();
}

// The position just after the object or array that starts at `at`; brackets inside quoted
// texts do not count. Iterative, so no nesting depth can exhaust the stack.
std::size_t endOfNested(const std::string& text, std::size_t at) {
    std::size_t depth = 0;
    std::size_t next = at;
    while (next < text.size()) {
        const char character = text[next];
        if (isQuote(character)) {
            next = endOfQuoted(text, next);
            continue;
        }
        if (character == '{' || character == '[') ++depth;
        if ((character == '}' || character == ']') && --depth == 0) return next + 1;
        ++next;
    }
    return text.size();
}

std::size_t endOfBareWord(const std::string& text, std::size_t at) {
    const std::size_t end = text.find_first_of(",}]\r\n", at);
    return end == std::string::npos ? text.size() : end;
}

std::size_t endOfValue(const std::string& text, std::size_t at) {
    if (isQuote(text[at])) return endOfQuoted(text, at);
    if (text[at] == '{' || text[at] == '[') return endOfNested(text, at);
    return endOfBareWord(text, at);
}

// Where the value of the key found at `keyAt` begins, or npos when no ':' follows the key.
std::size_t valueStart(const std::string& text, std::size_t keyAt, std::size_t keyLength) {
    std::size_t at = keyAt + keyLength;
    if (at < text.size() && isQuote(text[at])) ++at;
    at = skipBlanks(text, at);
    if (at >= text.size() || text[at] != ':') return std::string::npos;
    return skipBlanks(text, at + 1);
}

void maskKey(std::string& text, const std::string& key) {
    std::size_t keyAt = text.find(key);
    while (keyAt != std::string::npos) {
        std::size_t resumeAt = keyAt + key.size();
        const std::size_t start = valueStart(text, keyAt, key.size());
        if (start != std::string::npos && start < text.size()) {
            const std::size_t end = endOfValue(text, start);
            text.replace(start, end - start, kMaskedValue);
            resumeAt = start + std::char_traits<char>::length(kMaskedValue);
        }
        keyAt = text.find(key, resumeAt);
    }
}

}  // namespace

std::string maskConfigSecrets(const std::string& text) {
    std::string masked = text;
    for (const char* key : kSecretKeys) maskKey(masked, key);
    return masked;
}

}  // namespace ryn
