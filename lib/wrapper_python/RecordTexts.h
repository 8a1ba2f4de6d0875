#pragma once
// The text forms of the value records, bound as __repr__ of their Python classes. Each lists the
// record's fields in a fixed order (see RecordTextWriter for the value forms).
#include <string>

#include "records/RynAccount.h"
#include "records/RynBackTestResult.h"
#include "records/RynBar.h"
#include "records/RynOrderUpdate.h"
#include "records/RynOverallPosition.h"
#include "records/RynPositionRank.h"
#include "records/RynQtyPrice.h"
#include "records/RynQuote.h"
#include "records/RynRefData.h"
#include "records/RynStrategyExitInfo.h"
#include "records/RynStrategyPnL.h"
#include "records/RynSymbolPosition.h"

namespace API2Py {

std::string recordText(const ryn::RynBar& bar);
std::string recordText(const ryn::RynQtyPrice& level);
std::string recordText(const ryn::RynPositionRank& rank);
// Its "timeStr" is the stamp of timeExch, not the record's own timeStr.
std::string recordText(const ryn::RynQuote& quote);
std::string recordText(const ryn::RynOverallPosition& position);
std::string recordText(const ryn::RynAccount& account);
std::string recordText(const ryn::RynSymbolPosition& position);
std::string recordText(const ryn::RynOrderUpdate& update);
std::string recordText(const ryn::RynBackTestResult& result);
std::string recordText(const ryn::RynStrategyExitInfo& exitInfo);
std::string recordText(const ryn::RynRefData& refData);
std::string recordText(const ryn::RynStrategyPnL& pnl);

}  // namespace API2Py
