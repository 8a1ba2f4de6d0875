#pragma once
// Conversions of Python arguments that the binding layer passes through unconverted (lists and
// tuples). An item of the wrong type raises the binding layer's conversion error (TypeError)
// before anything is done with the others.
#include <boost/python.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace API2Py {

std::vector<std::string> textVector(const boost::python::list& items);
std::set<std::string> textSet(const boost::python::list& items);

// Pairs of texts (start, end), later starts replacing earlier ones; an element whose length is
// not 2 is skipped.
std::map<std::string, std::string> textPairMap(const boost::python::list& pairs);

}  // namespace API2Py
