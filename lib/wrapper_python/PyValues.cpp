#include "wrapper_python/PyValues.h"

namespace API2Py {

boost::python::object textObject(const std::string& text) {
    return ownedObject(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr));
}

}  // namespace API2Py
