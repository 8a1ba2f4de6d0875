#include "wrapper_python/DataSession.h"

#include "strategy/data/DataManager.h"
#include "wrapper_python/DataSessionStart.h"
#include "wrapper_python/GilGuards.h"
#include "wrapper_python/PyArgs.h"

namespace API2Py {

// The lists are converted before anything is done; the session then starts without the
// interpreter lock (it logs in and fetches).
void initialize(const std::string& dataDirectory, const std::string& user, const std::string& password,
                const std::string& loginHost, int32_t loginPort, const std::string& dataEndpoint,
                const boost::python::list& symbolSets, const boost::python::list& symbols,
                const boost::python::list& fieldNames, const std::string& token, bool intranet) {
    ryn::data::SessionRequest request;
    request.symbolSets = textVector(symbolSets);
    request.symbols = textVector(symbols);
    request.fieldNames = textVector(fieldNames);
    request.dataDirectory = dataDirectory;
    request.user = user;
    request.password = password;
    request.loginHost = loginHost;
    request.loginPort = loginPort;
    request.dataEndpoint = dataEndpoint;
    request.token = token;
    request.intranet = intranet;
    GilReleased released;
    ryn::data::initialize(request);
}

// The clients' threads are joined without the interpreter lock.
void release() {
    GilReleased released;
    ryn::data::release();
}

void setLogLevel(const std::string& levelName) { ryn::DataManager::setLogLevel(levelName); }

}  // namespace API2Py
