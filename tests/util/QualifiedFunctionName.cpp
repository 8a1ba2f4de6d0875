/*
 * Tests qualifiedFunctionName, which cuts the qualified name out of a __PRETTY_FUNCTION__
 * signature text. It drops the return type, specifiers, parameter lists, template bindings and
 * trailing qualifiers. A table of written signatures covers operators, conversions, lambdas, local
 * classes and a function-pointer return. Then the probe namespace feeds the compiler's own texts
 * through the function, so a change in their format fails here.
 */
#include "util/QualifiedFunctionName.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct SignatureCase {
    const char* pretty;
    const char* expected;
};

// Parameter lists are dropped at every level, including functions that enclose locals and lambdas
// ("freef()::Local" becomes "freef::Local"), and each lambda signature shrinks to "<lambda>".
// Operator names keep their symbols, even '<', '(' and ')'. A name that merely contains "operator"
// stays ordinary, and empty text gives an empty name.
TEST(QualifiedFunctionName, CutsNameOutOfSignatureTexts) {
    const SignatureCase cases[] = {
        {"void freef()", "freef"},
        {"int main()", "main"},
        {"void ryn::StrategyProxy::onStrategyExit(int)", "ryn::StrategyProxy::onStrategyExit"},
        {"ns::C::C()", "ns::C::C"},
        {"ns::C::~C()", "ns::C::~C"},
        {"virtual void ns::C::v()", "ns::C::v"},
        {"static const std::vector<int>& ns::C::g(const std::string&)", "ns::C::g"},
        {"std::map<T, U> ns::Box<T>::two(U) [with U = double; T = std::__cxx11::basic_string<char>]",
         "ns::Box<T>::two"},
        {"T ns::C::tm(T) [with T = int]", "ns::C::tm"},
        {"void ns::Box<T>::put(T) [with T = int]", "ns::Box<T>::put"},
        {"void ns::{anonymous}::anon()", "ns::{anonymous}::anon"},
        {"void freef()::Local::lf()", "freef::Local::lf"},
        {"ns::C::f()::<lambda(int)>", "ns::C::f::<lambda>"},
        {"ns::C::f()::<lambda()> mutable", "ns::C::f::<lambda>"},
        {"ns::f(int)::<lambda(std::map<int, int>)>::<lambda()>", "ns::f::<lambda>::<lambda>"},
        {"void (* ns::getHandler(int))(int)", "ns::getHandler"},
        {"bool ns::C::operator<(const ns::C&) const", "ns::C::operator<"},
        {"bool ns::C::operator<=(const ns::C&) const", "ns::C::operator<="},
        {"void ns::C::operator>>=(int)", "ns::C::operator>>="},
        {"void ns::C::operator()()", "ns::C::operator()"},
        {"int ns::C::operator[](int)", "ns::C::operator[]"},
        {"ns::C* ns::C::operator->()", "ns::C::operator->"},
        {"std::ostream& algo::operator<<(std::ostream&, const algo::BarInterval&)",
         "algo::operator<<"},
        {"ns::C::operator bool() const", "ns::C::operator bool"},
        {"ns::C::operator std::map<int, int>() const", "ns::C::operator std::map<int, int>"},
        {"static void* ns::C::operator new(size_t)", "ns::C::operator new"},
        {"static void ns::C::operator delete(void*)", "ns::C::operator delete"},
        {"long double operator\"\"_w(long double)", "operator\"\"_w"},
        {"void ns::my_operator(int)", "ns::my_operator"},
        {"", ""},
    };
    for (const SignatureCase& c : cases) {
        EXPECT_EQ(sdkzif::qualifiedFunctionName(c.pretty), c.expected) << c.pretty;
    }
}

// The compiler's own texts, so that a change in its format shows here.
namespace probe {
struct Widget {
    std::string member() const { return sdkzif::qualifiedFunctionName(__PRETTY_FUNCTION__); }
    bool operator<(const Widget&) const {
        // A comparison cannot return the name, so it stores it in the static member for the test
        // to read afterwards.
        lastOperatorName = sdkzif::qualifiedFunctionName(__PRETTY_FUNCTION__);
        return false;
    }
    static std::string fromLambda() {
        // The lambda is called at once, so the text read is the lambda's own, nested in
        // fromLambda.
        return [] { return sdkzif::qualifiedFunctionName(__PRETTY_FUNCTION__); }();
    }
    static inline std::string lastOperatorName;
};

// The compiler's text for a template carries a trailing "[with T = …]" binding that must be
// dropped.
template <typename T>
std::string templatedName(T) {
    return sdkzif::qualifiedFunctionName(__PRETTY_FUNCTION__);
}
}  // namespace probe

TEST(QualifiedFunctionName, ReadsTheCompilersOwnTexts) {
    // probe sits in the file's unnamed namespace, so every expected name starts with
    // "{anonymous}::".
    EXPECT_EQ(probe::Widget().member(), "{anonymous}::probe::Widget::member");
    EXPECT_EQ(probe::Widget::fromLambda(), "{anonymous}::probe::Widget::fromLambda::<lambda>");
    EXPECT_EQ(probe::templatedName(std::string()), "{anonymous}::probe::templatedName");
    // The comparison's result is not the point; calling it records the operator's name.
    EXPECT_FALSE(probe::Widget() < probe::Widget());
    EXPECT_EQ(probe::Widget::lastOperatorName, "{anonymous}::probe::Widget::operator<");
}

}  // namespace
