#pragma once
// Boost.Python turns a std::string into a Python str with a strict UTF-8 decoder: a server text
// holding one corrupted byte would raise UnicodeDecodeError wherever it reaches Python. Bound
// functions and record properties use this call policy instead, whose texts go through the
// module's own decoding (PyValues.h): valid UTF-8 as it stands, other bytes replaced. Every
// other result converts as Boost.Python's return_by_value would.
#include <boost/python.hpp>

#include <string>
#include <type_traits>

#include "wrapper_python/PyValues.h"

namespace API2Py {

struct TextToPython {
    bool convertible() const { return true; }
    PyObject* operator()(const std::string& text) const { return newTextReference(text); }
    const PyTypeObject* get_pytype() const { return &PyUnicode_Type; }
};

struct TextResultConverter {
    template <class Result>
    struct apply {
        using Value = std::remove_cv_t<std::remove_reference_t<Result>>;
        using type = std::conditional_t<
            std::is_same_v<Value, std::string>, TextToPython,
            boost::python::to_python_value<typename boost::python::detail::value_arg<Result>::type>>;
    };
};

struct TextCallPolicies : boost::python::default_call_policies {
    using result_converter = TextResultConverter;
};

}  // namespace API2Py
