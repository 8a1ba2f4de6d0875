#include "util/QualifiedFunctionName.h"

#include <cctype>

namespace sdkzif {
namespace {

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool startsWith(std::string_view text, size_t position, std::string_view prefix) {
    return text.compare(position, prefix.size(), prefix) == 0;
}

// The signature without the bindings g++ appends to template functions: " [with T = int]".
std::string_view withoutTemplateBindings(std::string_view text) {
    if (text.empty() || text.back() != ']') return text;
    const size_t bindings = text.rfind(" [with ");
    return bindings == std::string_view::npos ? text : text.substr(0, bindings);
}

// True when the word "operator" (not part of a longer identifier) begins at `position`.
bool startsOperatorKeyword(std::string_view text, size_t position) {
    static constexpr std::string_view keyword = "operator";
    if (!startsWith(text, position, keyword)) return false;
    if (position > 0 && isIdentifierChar(text[position - 1])) return false;
    const size_t after = position + keyword.size();
    return after >= text.size() || !isIdentifierChar(text[after]);
}

// Index just after the closing bracket that matches the opening one at `open`; the text's size
// when it is never closed.
size_t afterMatchingClose(std::string_view text, size_t open, char openChar, char closeChar) {
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == openChar) ++depth;
        if (text[i] == closeChar && --depth == 0) return i + 1;
    }
    return text.size();
}

// Index just after the operator's name that begins with the keyword at `position`: a symbol
// ("<<=", "()", "->"), or a word and a type up to the parameter list ("new", "bool",
// "std::map<int, int>").
size_t operatorNameEnd(std::string_view text, size_t position) {
    size_t i = position + 8;  // past "operator"
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) return i;
    if (startsWith(text, i, "\"\"")) {  // user-defined literal: operator""_suffix
        i += 2;
        while (i < text.size() && isIdentifierChar(text[i])) ++i;
        return i;
    }
    if (isIdentifierChar(text[i]) || text[i] == ':') {  // conversion, new, delete
        int angleDepth = 0;
        for (; i < text.size(); ++i) {
            if (text[i] == '<') ++angleDepth;
            if (text[i] == '>') --angleDepth;
            if (text[i] == '(' && angleDepth <= 0) break;
        }
        while (i > position && text[i - 1] == ' ') --i;
        return i;
    }
    // Longest first, so that "<<=" is not read as "<".
    static constexpr std::string_view symbols[] = {
        "->*", "<<=", ">>=", "()", "[]", "->", "<<", ">>", "<=", ">=", "==", "!=", "&&",
        "||",  "++",  "--",  "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "+",  "-",
        "*",   "/",   "%",   "^",  "&",  "|",  "~",  "!",  "=",  "<",  ">",  ","};
    for (std::string_view symbol : symbols) {
        if (startsWith(text, i, symbol)) return i + symbol.size();
    }
    return i;
}

// The reader walks the signature left to right. Text at nesting depth 0 separated by blanks is
// the return type and the specifiers; the name is the last such word before the parameter list.
class SignatureReader {
public:
    explicit SignatureReader(std::string_view text) : text_(text) {}

    std::string read() {
        while (position_ < text_.size()) {
            if (startsOperatorKeyword(text_, position_)) {
                appendUpTo(operatorNameEnd(text_, position_));
            } else if (depth_ > 0) {
                readNested();
            } else if (readTopLevel()) {
                return name_;
            }
        }
        return name_;
    }

private:
    void appendUpTo(size_t end) {
        name_.append(text_.substr(position_, end - position_));
        position_ = end;
    }

    void readNested() {
        const char c = text_[position_];
        if (c == '<' || c == '(' || c == '[') ++depth_;
        if (c == '>' || c == ')' || c == ']') --depth_;
        name_ += c;
        ++position_;
    }

    // Reads one character at depth 0; true when the name is complete.
    bool readTopLevel() {
        const char c = text_[position_];
        if (c == ' ') {  // what came before was part of the return type or a specifier
            name_.clear();
            ++position_;
            return false;
        }
        if (c == '(') return readParenthesis();
        if (startsWith(text_, position_, "<lambda")) return readLambda();
        if (c == '<' || c == '[') ++depth_;
        name_ += c;
        ++position_;
        return false;
    }

    // A function returning a function pointer reads "void (* ns::f(int))(int)": the "(*" belongs
    // to the return type. Any other parenthesis at depth 0 opens a parameter list.
    bool readParenthesis() {
        const size_t next = position_ + 1;
        if (next < text_.size() && (text_[next] == '*' || text_[next] == '&')) {
            name_.clear();
            position_ = next + 1;
            while (position_ < text_.size() && text_[position_] == ' ') ++position_;
            return false;
        }
        position_ = afterMatchingClose(text_, position_, '(', ')');
        return !continuesWithScope();
    }

    // g++ names a lambda "<lambda(parameters)>"; it shows as "<lambda>".
    bool readLambda() {
        size_t end = text_.find('(', position_);
        if (end != std::string_view::npos) end = afterMatchingClose(text_, end, '(', ')');
        end = text_.find('>', end == std::string_view::npos ? position_ : end);
        position_ = end == std::string_view::npos ? text_.size() : end + 1;
        name_ += "<lambda>";
        return !continuesWithScope();
    }

    bool continuesWithScope() const { return startsWith(text_, position_, "::"); }

    std::string_view text_;
    size_t position_ = 0;
    int depth_ = 0;
    std::string name_;
};

}  // namespace

std::string qualifiedFunctionName(std::string_view prettyFunction) {
    std::string name = SignatureReader(withoutTemplateBindings(prettyFunction)).read();
    return name.empty() ? std::string(prettyFunction) : name;
}

}  // namespace sdkzif
