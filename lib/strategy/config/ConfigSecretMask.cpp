#include "strategy/config/ConfigSecretMask.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ryn {

namespace {

const char* const kSecretKeys[] = {"passwd", "token"};
const char* const kMaskedValue = "\"***\"";

bool isBlank(char character) {
    return character == ' ' || character == '\t' || character == '\r' || character == '\n';
}

bool isQuote(char character) { return character == '"' || character == '\''; }

bool isWordCharacter(char character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9') || character == '_';
}

bool isSecretKey(const std::string& name) {
    for (const char* key : kSecretKeys) {
        if (name == key) return true;
    }
    return false;
}

std::size_t endOfLine(const std::string& text, std::size_t at) {
    const std::size_t end = text.find_first_of("\r\n", at);
    return end == std::string::npos ? text.size() : end;
}

// Steps over blanks and comments ("//" to the line end, "/*" to "*/"), which the JSON reader
// accepts between tokens: a comment must not hide where a key's value begins.
std::size_t skipBlanksAndComments(const std::string& text, std::size_t at) {
    while (at < text.size()) {
        if (isBlank(text[at])) {
            ++at;
        } else if (text.compare(at, 2, "//") == 0) {
            at = endOfLine(text, at);
        } else if (text.compare(at, 2, "/*") == 0) {
            const std::size_t close = text.find("*/", at + 2);
            at = close == std::string::npos ? text.size() : close + 2;
        } else {
            break;
        }
    }
    return at;
}

// The last character before `at` that is not blank; 0 when there is none.
char previousNonBlank(const std::string& text, std::size_t at) {
    while (at > 0 && isBlank(text[at - 1])) --at;
    return at == 0 ? '\0' : text[at - 1];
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

int32_t hexDigitValue(char character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    return -1;
}

// The escape that starts at the backslash `at` of `content`, decoded into `decoded`; returns
// the position after it. Only ASCII can spell a secret key, so any other character code
// decodes to a byte that no key holds.
std::size_t decodeEscape(const std::string& content, std::size_t at, std::string& decoded) {
    const char kind = at + 1 < content.size() ? content[at + 1] : '\\';
    if (kind != 'u') {
        static const std::string kFrom = "bfnrt";
        static const std::string kTo = "\b\f\n\r\t";
        const std::size_t simple = kFrom.find(kind);
        decoded += simple == std::string::npos ? kind : kTo[simple];
        return at + 2;
    }
    int32_t code = 0;
    for (std::size_t digit = at + 2; digit < at + 6; ++digit) {
        const int32_t value = digit < content.size() ? hexDigitValue(content[digit]) : -1;
        if (value < 0) {
            decoded += '\x01';
            return digit;
        }
        code = code * 16 + value;
    }
    decoded += code < 0x80 ? static_cast<char>(code) : '\x01';
    return at + 6;
}

std::string decodeEscapes(const std::string& content) {
    std::string decoded;
    std::size_t at = 0;
    while (at < content.size()) {
        if (content[at] == '\\') {
            at = decodeEscape(content, at, decoded);
        } else {
            decoded += content[at++];
        }
    }
    return decoded;
}

// A secret key found in the text: from its opening quote (or first letter) to just after its
// closing quote (or last letter).
struct KeySpan {
    std::size_t begin;
    std::size_t end;
};

// True when the key stands where a member's name stands: quoted, or after '{' or ',' or at the
// start, and not right after a ':' (there it is a value such as "user":"token").
bool standsAsMemberName(const std::string& text, const KeySpan& key) {
    const char before = previousNonBlank(text, key.begin);
    if (before == ':') return false;
    return isQuote(text[key.begin]) || before == '{' || before == ',' || before == '\0';
}

// Hides the key's value, or, when no ':' delimits it (a missing colon, '=' in its place),
// everything from the key to the end of the line on which the value begins. Returns where
// the search for the next key goes on.
std::size_t maskSecretMember(std::string& text, const KeySpan& key) {
    const std::size_t separator = skipBlanksAndComments(text, key.end);
    if (separator < text.size() && text[separator] == ':') {
        const std::size_t start = skipBlanksAndComments(text, separator + 1);
        if (start >= text.size()) return start;
        text.replace(start, endOfValue(text, start) - start, kMaskedValue);
        return start + std::char_traits<char>::length(kMaskedValue);
    }
    if (!standsAsMemberName(text, key)) return key.end;
    std::size_t valueAt = separator;
    if (valueAt < text.size() && !isQuote(text[valueAt]) && !isWordCharacter(text[valueAt])) {
        valueAt = skipBlanksAndComments(text, valueAt + 1);  // a stray '=' or the like
    }
    std::size_t end = endOfLine(text, valueAt);
    if (valueAt < text.size()) end = std::max(end, endOfValue(text, valueAt));
    text.replace(key.begin, end - key.begin, kMaskedValue);
    return key.begin + std::char_traits<char>::length(kMaskedValue);
}

// Every key written as plain letters ("passwd", 'passwd', passwd), as a whole word only.
void maskPlainKeys(std::string& text, const std::string& key) {
    std::size_t keyAt = text.find(key);
    while (keyAt != std::string::npos) {
        std::size_t resumeAt = keyAt + key.size();
        const bool wordStarts = keyAt == 0 || !isWordCharacter(text[keyAt - 1]);
        const bool wordEnds = resumeAt == text.size() || !isWordCharacter(text[resumeAt]);
        if (wordStarts && wordEnds) {
            KeySpan span{keyAt, resumeAt};
            if (keyAt > 0 && isQuote(text[keyAt - 1])) span.begin = keyAt - 1;
            if (resumeAt < text.size() && isQuote(text[resumeAt])) span.end = resumeAt + 1;
            resumeAt = maskSecretMember(text, span);
        }
        keyAt = text.find(key, resumeAt);
    }
}

// Every quoted text with escapes that spells a key once decoded ("p\u0061sswd").
void maskEscapedKeys(std::string& text) {
    std::size_t at = text.find_first_of("\"'");
    while (at != std::string::npos) {
        const std::size_t end = endOfQuoted(text, at);
        std::size_t resumeAt = end;
        const bool closed = end - at >= 2 && text[end - 1] == text[at];
        const std::string content = closed ? text.substr(at + 1, end - at - 2) : std::string();
        if (content.find('\\') != std::string::npos && isSecretKey(decodeEscapes(content))) {
            resumeAt = maskSecretMember(text, KeySpan{at, end});
        }
        at = text.find_first_of("\"'", resumeAt);
    }
}

}  // namespace

std::string maskConfigSecrets(const std::string& text) {
    std::string masked = text;
    for (const char* key : kSecretKeys) maskPlainKeys(masked, key);
    maskEscapedKeys(masked);
    return masked;
}

}  // namespace ryn
