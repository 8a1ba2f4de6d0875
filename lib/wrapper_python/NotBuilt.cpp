#include "wrapper_python/NotBuilt.h"

#include <boost/python.hpp>

namespace API2Py {

NotBuiltError::NotBuiltError(const std::string& functionName)
    : std::logic_error(functionName + " is not available in this build of kolvex3") {}

void notBuilt(const char* functionName) { throw NotBuiltError(functionName); }

void registerNotBuiltTranslator() {
    boost::python::register_exception_translator<NotBuiltError>(
        [](const NotBuiltError& error) { PyErr_SetString(PyExc_NotImplementedError, error.what()); });
}

}  // namespace API2Py
