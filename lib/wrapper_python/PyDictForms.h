#pragma once
// The dict forms of one bar (18 keys) and of one quote (24 keys) that the functions ending in
// "DF" return. "timeStr" is always the stamp text of the record's time, computed afresh.
#include <boost/python.hpp>

#include <vector>

#include "records/RynBar.h"
#include "records/algo/KBar.h"
#include "records/algo/Quote.h"

namespace API2Py {

boost::python::object barToDict(const ryn::RynBar& bar);
boost::python::object barToDict(const algo::KBar& bar);
// One bar dict per bar, in vector order.
boost::python::list barsToDictList(const std::vector<algo::KBar>& bars);
// Appends the bar dicts to an existing list.
void appendBarDicts(boost::python::list& list, const std::vector<algo::KBar>& bars);
boost::python::object quoteToDict(const algo::Quote& quote);

}  // namespace API2Py
