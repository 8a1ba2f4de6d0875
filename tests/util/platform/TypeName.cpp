// Demangled type names for texts that name a type.
#include "util/platform/TypeName.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace outer {
// A type in a named namespace and a template over it, to show that the readable name keeps
// namespace qualifiers and template arguments.
struct Inner {};
template <typename T>
struct Box {};
}  // namespace outer

namespace {

TEST(TypeName, QualifiedAndTemplateNamesAreReadable) {
    EXPECT_EQ(sdkzif::platform::typeName<outer::Inner>(), "outer::Inner");
    EXPECT_EQ(sdkzif::platform::typeName<outer::Box<outer::Inner>>(), "outer::Box<outer::Inner>");
    EXPECT_EQ(sdkzif::platform::typeName<int>(), "int");
}

TEST(TypeName, UndemangleableTextIsReturnedAsGiven) {
    // Text that is not a mangled name comes back unchanged, not empty and not as an error.
    EXPECT_EQ(sdkzif::platform::demangleTypeName("not a mangled name"), "not a mangled name");
}

}  // namespace
