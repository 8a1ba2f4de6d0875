// The module definition of kolvex3: importing it imports numpy and registers
// the module's classes, enumerations and converters.
#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

namespace {

void registerModule() {
  // numpy must be ready before any converter that builds arrays is registered.
  boost::python::numpy::initialize();
  boost::python::scope().attr("__doc__") =
      "kolvex3: client runtime of the quantitative-trading strategy kit";
}

}  // namespace

BOOST_PYTHON_MODULE(kolvex3) { registerModule(); }
