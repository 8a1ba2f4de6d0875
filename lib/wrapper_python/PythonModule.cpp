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

void setMarketAttributes() {
    bp::scope module;
    module.attr("MARKET_CHINASTOCK") = "CS";
    module.attr("MARKET_CHINAFUTURE") = "CF";
    module.attr("MARKET_SHANGHAIGOLD") = "SJ";
    module.attr("MARKET_HONGKONGSTOCK") = "HK";
}

void registerModule() {
    // numpy must be ready before any function that builds arrays is registered.
    bp::numpy::initialize();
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

BOOST_PYTHON_MODULE(kolvex3) { registerModule(); }
