#pragma once
// An interpreter embedded in a C++ test of the Python bindings, with numpy ready, and Python
// assertions run against a native result. Only the tests under tests/wrapper_python use it.
#include <gtest/gtest.h>

#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include <string>

namespace kolvex3test {

class EmbeddedPythonEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        Py_InitializeEx(0);
        boost::python::numpy::initialize();
    }
};

// Runs the assertions with `result`, `np` and `math` in scope; a failing one fails the test.
inline void expectPython(const boost::python::object& result, const char* assertions) {
    namespace bp = boost::python;
    bp::dict scope;
    scope["result"] = result;
    scope["np"] = bp::import("numpy");
    scope["math"] = bp::import("math");
    try {
        bp::exec(assertions, scope);
    } catch (const bp::error_already_set&) {
        PyObject* type = nullptr;
        PyObject* value = nullptr;
        PyObject* traceback = nullptr;
        PyErr_Fetch(&type, &value, &traceback);
        const std::string text = bp::extract<std::string>(bp::str(bp::handle<>(bp::allow_null(value))));
        Py_XDECREF(type);
        Py_XDECREF(traceback);
        ADD_FAILURE() << "Python assertion failed: " << text << "\n" << assertions;
    }
}

}  // namespace kolvex3test
