#pragma once
// The module's functions turn the C++ exceptions they throw into Python errors themselves, inside
// each call (ExceptionTexts.h), rather than through a Boost.Python exception translator: the
// translators form one chain for the whole process, so one for std::exception would also take the
// exceptions of every other Boost.Python module in the interpreter, ahead of those modules' own
// translators (another module's KeyError became RuntimeError once kolvex3 was imported after it).
// A Python error already raised (error_already_set) and exceptions that are not std::exception
// pass through to Boost.Python unchanged.
#include <boost/python.hpp>

#include <exception>
#include <functional>
#include <utility>

#include "wrapper_python/ExceptionTexts.h"

namespace API2Py {

// Calls `function` (a free or member function); a std::exception it throws becomes the pending
// Python error.
template <typename Function>
class TranslatingCall {
public:
    explicit TranslatingCall(Function function) : function_(function) {}

    template <typename... Args>
    decltype(auto) operator()(Args&&... args) const {
        try {
            return std::invoke(function_, std::forward<Args>(args)...);
        } catch (const std::exception& error) {
            raiseInPython(error);
            throw boost::python::error_already_set();
        }
    }

private:
    Function function_;
};

// A Python function object for `function` that calls it through TranslatingCall, with the
// signature, argument conversions and result conversion Boost.Python gives `function` itself.
template <typename Function, typename CallPolicies = boost::python::default_call_policies>
boost::python::object translatedFunction(Function function, const CallPolicies& policies = CallPolicies()) {
    return boost::python::make_function(TranslatingCall<Function>(function), policies,
                                        boost::python::detail::get_signature(function));
}

}  // namespace API2Py
