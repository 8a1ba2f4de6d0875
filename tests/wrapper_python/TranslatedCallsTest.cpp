// A C++ exception thrown inside one of the module's calls reaches Python as the module translates
// it within the call: the Python type by kind, the text decoded with replacement; a Python error
// already raised and an exception of no standard kind pass through to Boost.Python unchanged.
#include <gtest/gtest.h>

#include <boost/numeric/conversion/converter_policies.hpp>
#include <boost/python.hpp>

#include <new>
#include <stdexcept>
#include <string>

#include "support/EmbeddedPython.h"
#include "wrapper_python/NotBuilt.h"
#include "wrapper_python/TranslatedCalls.h"

namespace kolvex3test::translated_calls {
namespace {

namespace bp = boost::python;

const ::testing::Environment* const embeddedPython =
    ::testing::AddGlobalTestEnvironment(new EmbeddedPythonEnvironment);

void throwRuntimeError() { throw std::runtime_error("symbol not exist: '\xffNOSUCH.CS'"); }
void throwOutOfRange() { throw std::out_of_range("index 7 of 3"); }
void throwInvalidArgument() { throw std::invalid_argument("unsupported market!!"); }
void throwOverflow() { throw boost::numeric::positive_overflow(); }
void throwNotBuilt() { API2Py::notBuilt("ApiBase.getBar"); }
void throwBadAlloc() { throw std::bad_alloc(); }
void raisePythonError() {
    PyErr_SetString(PyExc_KeyError, "alpha");
    bp::throw_error_already_set();
}
void throwNonStandard() { throw 42; }
int32_t returnSum(int32_t left, int32_t right) { return left + right; }

// The type and arguments (in ASCII) of what calling `function` with `arguments` raised, or
// "returned " and the result.
std::string outcomeOf(const bp::object& function, const bp::tuple& arguments = bp::tuple()) {
    bp::dict scope;
    scope["function"] = function;
    scope["arguments"] = arguments;
    bp::exec(
        "try:\n"
        "    outcome = 'returned ' + ascii(function(*arguments))\n"
        "except Exception as error:\n"
        "    outcome = type(error).__name__ + ' ' + ascii(error.args)\n",
        scope);
    return bp::extract<std::string>(scope["outcome"]);
}

struct TranslationCase {
    void (*function)();
    const char* outcome;
};

TEST(TranslatedCallsTest, EachKindOfExceptionRaisesItsPythonTypeWithItsText) {
    const TranslationCase cases[] = {
        {&throwRuntimeError, "RuntimeError (\"symbol not exist: '\\ufffdNOSUCH.CS'\",)"},
        {&throwOutOfRange, "IndexError ('index 7 of 3',)"},
        {&throwInvalidArgument, "ValueError ('unsupported market!!',)"},
        {&throwOverflow, "OverflowError ('bad numeric conversion: positive overflow',)"},
        {&throwNotBuilt, "NotImplementedError ('ApiBase.getBar is not available in this build of kolvex3',)"},
        {&throwBadAlloc, "MemoryError ()"},
        {&raisePythonError, "KeyError ('alpha',)"},
        {&throwNonStandard, "RuntimeError ('unidentifiable C++ exception',)"},
    };
    for (const TranslationCase& translation : cases) {
        EXPECT_EQ(outcomeOf(API2Py::translatedFunction(translation.function)), translation.outcome);
    }
}

TEST(TranslatedCallsTest, ArgumentsAndResultsConvertAsBoostPythonConvertsThem) {
    const bp::object sum = API2Py::translatedFunction(&returnSum);
    EXPECT_EQ(outcomeOf(sum, bp::make_tuple(2, 3)), "returned 5");
    EXPECT_EQ(outcomeOf(sum, bp::make_tuple("2", 3)).rfind("ArgumentError (", 0), 0u);
}

}  // namespace
}  // namespace kolvex3test::translated_calls
