/*
 * Splits a host and port text at ':', writing the outputs only when exactly two fields result.
 */
#include "util/HostPort.h"

#include "util/TC_Util.h"

namespace ryn {

void parseHostPort(const std::string& text, std::string& host, int32_t& port) {
    const std::vector<std::string> fields = sdkzif::TC_Util::split(text, ":", false);
    if (fields.size() != 2) return;
    host = fields[0];
    port = sdkzif::TC_Util::toInt(fields[1]);
}

}  // namespace ryn
