// A Boost.Python module of the tests' own that the Python tests load beside kolvex3 in one
// interpreter. Like many modules it maps an exception type of its own, derived from
// std::exception, to a Python type of its choice (KeyError): kolvex3 must leave that mapping in
// place whichever of the two modules is imported first.
#include <boost/python.hpp>

#include <stdexcept>
#include <string>

namespace neighbour {

class MissingKey : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void lookUp(const std::string& key) { throw MissingKey(key); }

void raiseKeyError(const MissingKey& error) { PyErr_SetString(PyExc_KeyError, error.what()); }

}  // namespace neighbour

BOOST_PYTHON_MODULE(neighbour_module) {
    boost::python::register_exception_translator<neighbour::MissingKey>(&neighbour::raiseKeyError);
    // Raises KeyError(key).
    boost::python::def("look_up", &neighbour::lookUp);
}
