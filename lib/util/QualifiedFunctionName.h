#pragma once
// The qualified name of a function ("ns::Class::function") as the log lines show it, cut out of
// the compiler's full signature text (__PRETTY_FUNCTION__).
#include <string>
#include <string_view>

namespace sdkzif {

// Drops the return type, the parameter list, the trailing qualifiers and the template bindings
// ("[with T = int]") of `prettyFunction`; keeps namespaces, classes (template arguments as the
// compiler prints them) and operator names. The enclosing function of a lambda or of a local
// class keeps its name without its parameters, and a lambda shows as "<lambda>":
//   "void ns::C::f(int) const"        -> "ns::C::f"
//   "bool ns::C::operator<(const C&)" -> "ns::C::operator<"
//   "ns::C::f()::<lambda(int)>"       -> "ns::C::f::<lambda>"
// A text that cannot be read this way is returned unchanged.
std::string qualifiedFunctionName(std::string_view prettyFunction);

}  // namespace sdkzif
