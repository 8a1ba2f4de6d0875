/*
 * Decodes native UTF-8 bytes into a Python str, replacing undecodable bytes.
 */
#include "wrapper_python/PyValues.h"

namespace API2Py {

PyObject* newTextReference(const char* data, size_t size) {
    return PyUnicode_DecodeUTF8(data, static_cast<Py_ssize_t>(size), "replace");
}

}  // namespace API2Py
