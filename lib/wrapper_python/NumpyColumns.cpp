/*
 * Builds numpy columns from native vectors: numeric ones as zero-filled arrays of the exact
 * builtin dtype whose buffers are then overwritten, and text ones by letting numpy convert a list
 * of Python str.
 */
#include "wrapper_python/NumpyColumns.h"

#include <cstring>

#include "wrapper_python/PyValues.h"

namespace API2Py {
namespace {

namespace bp = boost::python;
namespace np = boost::python::numpy;

template <typename T>
np::ndarray zeroColumn(size_t length) {
    // np::zeros gives a contiguous one-dimensional buffer, which copiedColumn and boolColumn write
    // through get_data.
    return np::zeros(bp::make_tuple(static_cast<Py_intptr_t>(length)), np::dtype::get_builtin<T>());
}

template <typename T>
np::ndarray copiedColumn(const std::vector<T>& values) {
    np::ndarray column = zeroColumn<T>(values.size());
    // An empty vector gives an empty array, and the copy is skipped because data() may then be
    // null.
    if (!values.empty()) {
        std::memcpy(column.get_data(), values.data(), values.size() * sizeof(T));
    }
    return column;
}

}  // namespace

np::ndarray int32Column(const std::vector<int32_t>& values) { return copiedColumn(values); }

np::ndarray float64Column(const std::vector<double>& values) { return copiedColumn(values); }

np::ndarray boolColumn(const std::vector<bool>& values) {
    // std::vector<bool> stores packed bits with no contiguous data, so each element is written as
    // one byte, 0 or 1, into numpy's one-byte bool buffer.
    np::ndarray column = zeroColumn<bool>(values.size());
    char* bytes = column.get_data();
    for (size_t index = 0; index < values.size(); ++index) {
        bytes[index] = values[index] ? 1 : 0;
    }
    return column;
}

bp::object textColumn(const std::vector<std::string>& values) {
    bp::list texts;
    for (const std::string& value : values) {
        texts.append(textObject(value));
    }
    return bp::import("numpy").attr("array")(texts);
}

bp::object repeatedTextColumn(const std::string& value, size_t count) {
    bp::list single;
    single.append(textObject(value));
    // One-element array repeated count times; a count of 0 gives an empty array.
    return bp::import("numpy").attr("array")(single).attr("repeat")(count);
}

}  // namespace API2Py
