#pragma once
// numpy columns of the field and table results, filled through their data pointers.
#include <boost/python.hpp>
#include <boost/python/numpy.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace API2Py {

boost::python::numpy::ndarray int32Column(const std::vector<int32_t>& values);
boost::python::numpy::ndarray float64Column(const std::vector<double>& values);
boost::python::numpy::ndarray boolColumn(const std::vector<bool>& values);
// A text array made by numpy from a list of str (numpy picks the width).
boost::python::object textColumn(const std::vector<std::string>& values);
// `count` copies of one text, in the dtype numpy picks for it.
boost::python::object repeatedTextColumn(const std::string& value, size_t count);

}  // namespace API2Py
