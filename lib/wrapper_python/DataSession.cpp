#include "wrapper_python/DataSession.h"

#include "util/TC_Logger.h"
#include "util/TC_Util.h"
#include "wrapper_python/NotBuilt.h"

namespace API2Py {

void initialize(const std::string&, const std::string&, const std::string&, const std::string&, int32_t,
                const std::string&, const boost::python::list&, const boost::python::list&,
                const boost::python::list&, const std::string&, bool) {
    notBuilt("DataApiBase.initialize");
}

void release() { notBuilt("DataApiBase.release"); }

void setLogLevel(const std::string& levelName) {
    sdkzif::globalLogger().setLogLevel(sdkzif::TC_Util::upper(levelName));
}

}  // namespace API2Py
