// The module kolvex3. Importing it only registers: the numpy bridge, the enumerations, the value
// classes, the module attributes, the container converters and the API classes. It creates no
// singleton, opens no file, socket or thread and reads no configuration; it only registers an
// exit hook that stops a running engine before the interpreter finalises.
#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include "wrapper_python/ApiClassRegistration.h"
#include "wrapper_python/ContainerConverters.h"
#include "wrapper_python/EngineAccess.h"
#include "wrapper_python/EnumRegistration.h"
#include "wrapper_python/ValueClassRegistration.h"

namespace {

namespace bp = boost::python;

// Loads numpy's C interface, which the array results use and the signatures name, or raises
// ImportError: without it the module would import and then end the
// process at the first use of an array type (a docstring naming numpy.ndarray is enough).
// Boost.Python's numpy set-up reports a failed load only through the pending Python error, and
// its scalar converters are registered once the load is known to have succeeded.
void initializeNumpy() {
    bp::numpy::initialize(false);
    if (PyErr_Occurred() == nullptr) {
        bp::numpy::dtype::register_scalar_converters();
        return;
    }
    // The load's error, which numpy has already printed with its cause, is named in the refusal.
    PyObject* type = nullptr;
    PyObject* reason = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &reason, &traceback);
    PyErr_NormalizeException(&type, &reason, &traceback);
    PyErr_Format(PyExc_ImportError,
                 "kolvex3 needs numpy in the interpreter that imports it, and numpy's C interface did not "
                 "load (%S); install numpy for this interpreter (Debian: the package python3-numpy)",
                 reason != nullptr ? reason : Py_None);
    Py_XDECREF(type);
    Py_XDECREF(reason);
    Py_XDECREF(traceback);
    throw bp::error_already_set();
}

void setMarketAttributes() {
    bp::scope module;
    module.attr("MARKET_CHINASTOCK") = "CS";
    module.attr("MARKET_CHINAFUTURE") = "CF";
    module.attr("MARKET_SHANGHAIGOLD") = "SJ";
    module.attr("MARKET_HONGKONGSTOCK") = "HK";
}

void registerModule() {
    bp::scope().attr("__doc__") = "kolvex3: client runtime of the quantitative-trading strategy kit";
    API2Py::registerEnumerations();
    API2Py::registerValueClasses();
    setMarketAttributes();
    API2Py::registerContainerConverters();
    API2Py::registerStrategyPnLClass();
    API2Py::registerApiClasses();
    API2Py::registerExitHook();
}

}  // namespace

// The module's entry point, written out instead of BOOST_PYTHON_MODULE: Boost.Python's module set-up
// returns the module even when a registration failed, which Python reports as a SystemError and not
// as the failure itself. numpy is therefore made ready first, outside it, so that a numpy whose C
// interface does not load fails the import with its own ImportError before anything is registered.
extern "C" BOOST_SYMBOL_EXPORT PyObject* PyInit_kolvex3();

PyObject* PyInit_kolvex3() {
    if (bp::handle_exception(&initializeNumpy)) return nullptr;
    static PyMethodDef noMethods[] = {{nullptr, nullptr, 0, nullptr}};
    static PyModuleDef definition = {PyModuleDef_HEAD_INIT, "kolvex3", nullptr, -1, noMethods,
                                     nullptr,               nullptr,   nullptr, nullptr};
    return bp::detail::init_module(definition, &registerModule);
}
