#pragma once
// The text of a strategy exit in the exit log lines: { "code": <code>, "msg": "<message>" }, the
// code always first and the message with the framework JSON writer's escapes. The record's own
// JSON object keeps its members in no fixed order, so the text is written here.
#include <string>

#include "records/algo/ExternalStrategyExit.h"

namespace ryn {

std::string strategyExitText(const algo::ExternalStrategyExit& exitRecord);

}  // namespace ryn
