/*
 * Concatenates the text so the code always comes first. Only the message goes through the JSON
 * writer, for its escapes.
 */
#include "records/StrategyExitText.h"

#include "util/TC_Json.h"
#include "util/ToJsonValue.h"

namespace ryn {

std::string strategyExitText(const algo::ExternalStrategyExit& exitRecord) {
    return "{ \"code\": " + std::to_string(exitRecord.code) +
           ", \"msg\": " + sdkzif::TC_Json::serialize(sdkzif::toJsonValue(exitRecord.msg)) + " }";
}

}  // namespace ryn
