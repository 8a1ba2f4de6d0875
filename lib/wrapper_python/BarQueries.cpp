#include "wrapper_python/BarQueries.h"

#include "wrapper_python/NotBuilt.h"

namespace API2Py {

namespace bp = boost::python;

std::vector<ryn::RynBar> getRangeDaysBars(int32_t, int32_t, const std::string&, int32_t, int32_t, bool) {
    notBuilt("DataApiBase.getRangeDaysBars");
}

bp::list getRangeDaysBarsDF(int32_t, int32_t, const bp::list&, int32_t, int32_t, bool) {
    notBuilt("DataApiBase.getRangeDaysBarsDF");
}

bp::list getCountDaysBarsDF(int32_t, int32_t, const bp::list&, int32_t, int32_t, bool) {
    notBuilt("DataApiBase.getCountDaysBarsDF");
}

std::unordered_map<std::string, std::vector<ryn::RynBar>> getTradeDayBars(int32_t, const bp::list&, int32_t) {
    notBuilt("DataApiBase.getTradeDayBars");
}

bp::list getTradeDayBarsDF(int32_t, const bp::list&, int32_t) { notBuilt("DataApiBase.getTradeDayBarsDF"); }

std::vector<ryn::RynQuote> getTradeDayQuotes(int32_t, const std::string&) {
    notBuilt("DataApiBase.getTradeDayQuotes");
}

bp::list getTradeDayQuotesDF(int32_t, const std::string&) { notBuilt("DataApiBase.getTradeDayQuotesDF"); }

}  // namespace API2Py
