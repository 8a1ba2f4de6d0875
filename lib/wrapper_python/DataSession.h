#pragma once
// The stand-alone data session of DataApiBase: log in, open the data clients and prepare the
// local stores without a running strategy; release them; set the log level.
#include <boost/python.hpp>

#include <cstdint>
#include <string>

namespace API2Py {

void initialize(const std::string& dataDirectory, const std::string& user, const std::string& password,
                const std::string& loginHost, int32_t loginPort, const std::string& dataEndpoint,
                const boost::python::list& symbolSets, const boost::python::list& symbols,
                const boost::python::list& fieldNames, const std::string& token, bool intranet);
void release();
// The level name upper-cased; a name the logger does not know leaves the level unchanged.
void setLogLevel(const std::string& levelName);

}  // namespace API2Py
