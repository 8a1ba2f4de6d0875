#pragma once
// A table field's rows as a Python result: "tradeDate" then one entry per requested column, each
// cell contributing all its values (and its row's date once per value). Nested form: lists;
// column form: numpy arrays. A table without rows gives {} nested and [] in the column form.
#include <boost/python.hpp>

#include "records/algo/TableField.h"
#include "records/algo/TableFieldInfo.h"

namespace API2Py {

// `columns`: the requested column names (Python str), all of the descriptor's when empty. An
// unknown name raises "not found the section: <name>", a column type other than int (1), double
// (2) or string (3) "unsupported data type.".
boost::python::object tableFieldToPython(const algo::TableFieldInfo& info, const algo::TableField& table,
                                         const boost::python::list& columns, bool columnForm);

}  // namespace API2Py
