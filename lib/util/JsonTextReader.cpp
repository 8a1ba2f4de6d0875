/*
 * Parses JSON text by recursive descent: readDocument starts readValue at depth 0, which picks a
 * reader from the first non-blank byte, and readArray and readObject call back into readValue one
 * level deeper. The readers share the cursor position_, advanced by readByte, which raises on
 * reading past the end, so an unclosed string, array or object fails rather than stopping short.
 * The text is held by reference and must outlive the reader. It accepts more than strict JSON:
 * literals in any letter case, numbers with leading zeros, raw control bytes inside strings and
 * unknown escapes.
 */
#include "util/JsonTextReader.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "util/AsciiDigit.h"
#include "util/JsonValueArray.h"
#include "util/JsonValueBoolean.h"
#include "util/JsonValueNum.h"
#include "util/JsonValueObj.h"
#include "util/JsonValueString.h"
#include "util/TC_Json_Exception.h"

namespace sdkzif {

namespace {

// Only the four blank bytes JSON allows; a form feed or vertical tab ends the blank run and is
// then taken as a value's or separator's byte.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// -1 marks a non-hex byte; readHexQuad raises on it and peekLowSurrogate declines the pair.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ASCII-only lowering, independent of the locale; other bytes pass unchanged, so the literal
// checks compare byte by byte.
char lowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Chooses one to four UTF-8 bytes by the code point's range, e.g. U+00E9 gives 0xC3 0xA9; a lone
// surrogate gets the three-byte form.
void appendUtf8(uint32_t codePoint, std::string& out) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The closest double to a validated number text, read the same whatever the process locale.
// Beyond the double range it is +-infinity, below it +-0: the result is always defined.
double decimalTextToDouble(const std::string& numberText) {
    // Made on the first call only, as a function-local static, and kept for the process's life, so
    // a number does not create a locale each time.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return ::strtod_l(numberText.c_str(), nullptr, cLocale);
}

}  // namespace

JsonValuePtr JsonTextReader::readDocument() { return readValue(0); }

JsonValuePtr JsonTextReader::readValue(uint32_t depth) {
    const char c = readNonBlank();
    if (c == '"') return readString();
    // '-' or a digit starts a number; the byte is already consumed, so readNumber is handed it.
    if (c == '-' || isAsciiDigit(c)) return readNumber(c);
    // Literals match without regard to case, so TRUE and Null are accepted too.
    if (c == 't' || c == 'T' || c == 'f' || c == 'F') return readBoolean(c);
    if (c == 'n' || c == 'N') return readNull();
    if (c == '[' || c == '{') {
        // depth counts the containers already open: the 100th nested bracket is read at depth 99
        // and opens depth 100, the 101st is refused.
        if (depth >= kMaxDepth) fail("json nesting deeper than 100[pos:%u]", position());
        return c == '[' ? readArray(depth + 1) : readObject(depth + 1);
    }
    // Any other first byte, including a '}' or ']' where a value is due, raises.
    fail("buffer overflow when peekBuf, over %u.", position());
}

JsonValuePtr JsonTextReader::readString() { return new JsonValueString(readStringBody()); }

std::string JsonTextReader::readStringBody() {
    std::string text;
    // Bytes other than '"' and '\\' are taken as they are, control bytes included; an end of text
    // before the closing quote raises in readByte.
    for (char c = readByte(); c != '"'; c = readByte()) {
        if (c != '\\') {
            text += c;
            continue;
        }
        const char escaped = readByte();
        switch (escaped) {
            case '"': case '/': case '\\': text += escaped; break;
            case 'b': text += '\b'; break;
            case 'f': text += '\f'; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'u': {
                uint32_t codePoint = readHexQuad();
                uint32_t lowSurrogate = 0;
                // A surrogate pair stands for one code point: combine it so the text stays
                // valid UTF-8. A lone surrogate is encoded on its own.
                if (codePoint >= 0xD800 && codePoint <= 0xDBFF && peekLowSurrogate(lowSurrogate)) {
                    position_ += 6;
                    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (lowSurrogate - 0xDC00);
                }
                appendUtf8(codePoint, text);
                break;
            }
            default:
                break;  // an unknown escape is dropped with its backslash
        }
    }
    return text;
}

uint32_t JsonTextReader::readHexQuad() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigitValue(readByte());
        if (digit < 0) fail("get string error3(\\u)[pos:%u]", position());
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return value;
}

bool JsonTextReader::peekLowSurrogate(uint32_t& lowSurrogate) const {
    // The size test comes first so the indexed reads stay inside the text; position_ never exceeds
    // the size, so the subtraction cannot wrap.
    if (text_.size() - position_ < 6 || text_[position_] != '\\' || text_[position_ + 1] != 'u') {
        return false;
    }
    uint32_t value = 0;
    for (size_t i = 2; i < 6; ++i) {
        const int digit = hexDigitValue(text_[position_ + i]);
        if (digit < 0) return false;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    // Only a value in DC00..DFFF makes a pair; otherwise the high half stays lone and the next
    // escape is read on its own.
    if (value < 0xDC00 || value > 0xDFFF) return false;
    lowSurrogate = value;
    return true;
}

// Grammar of the tolerant number: '-'? digits ('.' digits)? ([eE] [+-]? digits)?, with leading
// zeros allowed; the first byte that does not continue it is left for the caller.
JsonValuePtr JsonTextReader::readNumber(char first) {
    // readValue already consumed the first byte, so the number's text starts one before the
    // cursor.
    const size_t start = position_ - 1;
    // A lone '-' has no digit yet, so "-" or "-x" fails below.
    bool digitSeen = first != '-';
    bool inFraction = false;
    bool inExponent = false;
    // Reaching the end of text just ends the number, so a document that is only "42" reads fine.
    while (position_ < text_.size()) {
        const char c = readByte();
        if (isAsciiDigit(c)) {
            digitSeen = true;
        } else if (c == '.' && digitSeen && !inFraction && !inExponent) {
            inFraction = true;
            digitSeen = false;
        } else if ((c == 'e' || c == 'E') && digitSeen && !inExponent) {
            inExponent = true;
            digitSeen = false;
            // The byte after e or E must be a digit or a sign, and after a sign a digit must still
            // follow: "2e+" fails, "2e+3" reads 2000.
            const char afterE = readByte();
            if (isAsciiDigit(afterE)) {
                digitSeen = true;
            } else if (afterE != '+' && afterE != '-') {
                fail("get num error[pos:%u]", position());
            }
        } else {
            // The byte that ends the number, such as ',' or ']', is put back for the enclosing
            // reader.
            unreadByte();
            break;
        }
    }
    if (!digitSeen) fail("get num error[pos:%u]", position());
    // For "12.5e3" the substring is the whole text, read as 12500; false marks a number read from
    // text rather than made from an integer.
    return new JsonValueNum(decimalTextToDouble(text_.substr(start, position_ - start)), false);
}

JsonValuePtr JsonTextReader::readBoolean(char first) {
    // The first byte decides the value; only the remaining letters are checked.
    const bool truth = lowerCase(first) == 't';
    expectLetters(truth ? "rue" : "alse", "get bool error[pos:%u]");
    return new JsonValueBoolean(truth);
}

JsonValuePtr JsonTextReader::readNull() {
    expectLetters("ull", "get NULL error[pos:%u]");
    // JSON null is a null handle, not a value object.
    return JsonValuePtr();
}

void JsonTextReader::expectLetters(const char* lowerCaseLetters, const char* failure) {
    for (const char* expected = lowerCaseLetters; *expected != '\0'; ++expected) {
        if (lowerCase(readByte()) != *expected) fail(failure, position());
    }
}

JsonValuePtr JsonTextReader::readArray(uint32_t depth) {
    JsonValueArrayPtr array = new JsonValueArray();
    // An empty array returns at once; otherwise the byte read is put back so readValue sees it.
    if (readNonBlank() == ']') return JsonValuePtr(array);
    unreadByte();
    while (true) {
        array->value.push_back(readValue(depth));
        const char c = readNonBlank();
        if (c == ']') return JsonValuePtr(array);
        // A trailing comma fails in readValue at the ']' that follows it.
        if (c != ',') fail("get vector error(, not find )[pos:%u]", position());
    }
}

JsonValuePtr JsonTextReader::readObject(uint32_t depth) {
    JsonValueObjPtr object = new JsonValueObj();
    char c = readNonBlank();
    if (c == '}') return JsonValuePtr(object);
    while (true) {
        // Each key must open with '"'; after a comma this also rejects a trailing comma before
        // '}'.
        if (c != '"') fail("get obj error(key is not string)[pos:%u]", position());
        const std::string name = readStringBody();
        if (readNonBlank() != ':') fail("get obj error(: not find)[pos:%u]", position());
        // A repeated name keeps the last value, since the map entry is overwritten.
        object->value[name] = readValue(depth);
        c = readNonBlank();
        if (c == '}') return JsonValuePtr(object);
        if (c != ',') fail("get obj error(, not find)[pos:%u]", position());
        c = readNonBlank();
    }
}

char JsonTextReader::readByte() {
    if (position_ >= text_.size()) {
        // An end of text reports the text's size as the position.
        fail("buffer overflow when peekBuf, over %u.", static_cast<uint32_t>(text_.size()));
    }
    return text_[position_++];
}

char JsonTextReader::readNonBlank() {
    char c = readByte();
    while (isBlank(c)) c = readByte();
    return c;
}

void JsonTextReader::fail(const char* format, uint32_t at) const {
    // The messages here are short; snprintf would cut a longer one to the 96 bytes rather than
    // overrun.
    char message[96];
    std::snprintf(message, sizeof(message), format, at);
    throw TC_Json_Exception(message);
}

}  // namespace sdkzif
