#include "wrapper_python/FieldQueries.h"

#include "wrapper_python/NotBuilt.h"

namespace API2Py {

namespace bp = boost::python;

bp::object getFieldsOneDay(const bp::list&, const bp::list&, int32_t, bool) {
    notBuilt("DataApiBase.getFieldsOneDay");
}

bp::object getFieldsRangeDays(const std::string&, const bp::list&, int32_t, int32_t, bool) {
    notBuilt("DataApiBase.getFieldsRangeDays");
}

bp::object getFieldsCountDays(const std::string&, const bp::list&, int32_t, int32_t, bool) {
    notBuilt("DataApiBase.getFieldsCountDays");
}

bp::object getStockFinFields(const bp::list&, const bp::list&, int32_t, const std::string&, bool) {
    notBuilt("DataApiBase.getStockFinFields");
}

bp::object getTableFieldOneDay(const std::string&, const std::string&, int32_t, const bp::list&, bool) {
    notBuilt("DataApiBase.getTableFieldOneDay");
}

bp::object getTableFieldRangeDays(const std::string&, const std::string&, int32_t, int32_t, const bp::list&, bool) {
    notBuilt("DataApiBase.getTableFieldRangeDays");
}

bp::object getTableFieldCountDays(const std::string&, const std::string&, int32_t, int32_t, const bp::list&, bool) {
    notBuilt("DataApiBase.getTableFieldCountDays");
}

// Custom fields are registered for callers that use them, but nothing is stored or sent.
void setSymbolField(const std::string&, const std::string&, int32_t, double) {}
void setSymbolFieldNone(const std::string&, const std::string&, int32_t) {}
void setCustomField(const std::string&) {}
void saveCustomField() {}

}  // namespace API2Py
