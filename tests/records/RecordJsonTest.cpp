// JSON forms of the records: every field under its name, at its default too, in the framework's
// value kinds. Member order is not fixed, so texts are checked through the framework's reader.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "records/algo/Account.h"
#include "records/algo/BarInterval.h"
#include "records/algo/KBar.h"
#include "records/algo/KBarGroupBin.h"
#include "records/algo/KBarList.h"
#include "records/algo/KBarTimingNotify.h"
#include "records/algo/MarketDynamicInfo.h"
#include "records/algo/OverallPosition.h"
#include "records/algo/Quote.h"
#include "records/algo/QuoteGroupTimer.h"
#include "records/algo/SymbolPositionList.h"
#include "records/algo/TimeStampKBar.h"
#include "util/JsonValueArray.h"
#include "util/JsonValueBoolean.h"
#include "util/JsonValueNum.h"
#include "util/JsonValueObj.h"
#include "util/JsonValueString.h"
#include "util/TC_Json.h"
#include "util/ToJsonValue.h"

namespace {

using sdkzif::JsonValueArray;
using sdkzif::JsonValueBoolean;
using sdkzif::JsonValueNum;
using sdkzif::JsonValueObj;
using sdkzif::JsonValuePtr;
using sdkzif::JsonValueString;

// Casts a written or parsed JSON value to an object node. A failed cast records a test failure but
// still returns the null pointer, and the callers below dereference it without a check.
sdkzif::JsonValueObjPtr objectOf(const JsonValuePtr& value) {
    sdkzif::JsonValueObjPtr object = sdkzif::JsonValueObjPtr::dynamicCast(value);
    EXPECT_TRUE(object);
    return object;
}

// Collects the member names into a set, so key checks do not depend on member order, which the
// framework leaves unfixed.
std::set<std::string> keysOf(const JsonValuePtr& value) {
    std::set<std::string> keys;
    for (const auto& member : objectOf(value)->value) keys.insert(member.first);
    return keys;
}

// The member as a number; `isInteger` tells how it was made.
double numberAt(const JsonValuePtr& value, const std::string& key, bool isInteger) {
    // `value.at` throws `std::out_of_range` when the key is missing, and gtest reports that as an
    // uncaught exception, not as a failed expectation.
    auto number = sdkzif::JsonValueNumPtr::dynamicCast(objectOf(value)->value.at(key));
    EXPECT_TRUE(number) << key;
    // The -1 is only a fallback after the failure has been recorded; no check here expects it.
    if (!number) return -1;
    // `isInt` separates members written from integer fields from members written from floating
    // fields, even when their values are equal.
    EXPECT_EQ(number->isInt, isInteger) << key;
    return number->value;
}

std::size_t arraySizeAt(const JsonValuePtr& value, const std::string& key) {
    auto array = sdkzif::JsonValueArrayPtr::dynamicCast(objectOf(value)->value.at(key));
    EXPECT_TRUE(array) << key;
    // When the member is not an array, 99 is returned, so any size expectation fails as well.
    return array ? array->value.size() : 99;
}

// Only three fields are set. The key set must still list all seventeen, so fields left at their
// defaults are written too.
TEST(RecordJson, KBarHasAllSeventeenFieldsWithIntegersMarked) {
    algo::KBar bar;
    // This value is above the 32-bit range, so it checks that integer fields keep their full width
    // in both the value node and the text.
    bar.timeStop = 1704159000123;
    bar.isSuspended = 1;
    bar.close = 12.5;
    const JsonValuePtr json = bar.writeToJson();
    EXPECT_EQ(keysOf(json),
              (std::set<std::string>{"symbol", "tradeDate", "timeStop", "timeSpan", "high", "low",
                                     "open", "close", "volume", "turnover", "totalVolume",
                                     "totalTurnover", "preClose", "position", "settle",
                                     "preSettle", "isSuspended"}));
    EXPECT_EQ(numberAt(json, "timeStop", true), 1704159000123.0);
    EXPECT_EQ(numberAt(json, "isSuspended", true), 1.0);
    EXPECT_EQ(numberAt(json, "close", false), 12.5);
    // `high` stays at its default of 0 but must still be marked non-integer, because the flag
    // follows the field's type and not its value.
    EXPECT_EQ(numberAt(json, "high", false), 0.0);
    const std::string text = bar.writeToJsonString();
    // Searching the text checks the member separator (": ") and that the large integer appears as
    // plain digits.
    EXPECT_NE(text.find("\"timeStop\": 1704159000123"), std::string::npos) << text;
    EXPECT_NE(text.find("\"close\": 12.5"), std::string::npos) << text;
    // `operator<<` must produce exactly the text of `writeToJsonString`.
    std::ostringstream stream;
    stream << bar;
    EXPECT_EQ(stream.str(), text);
}

TEST(RecordJson, DoublesAreWrittenInTheTrimmedForm) {
    algo::QuoteGroupTimer timer;  // two keys only: checkable as a whole text in either order
    timer.timeExch = 7;
    timer.name = "a/b";
    const std::string text = timer.writeToJsonString();
    // The forward slash in the name is escaped as "\/" in the written text.
    EXPECT_TRUE(text == "{ \"timeExch\": 7, \"name\": \"a\\/b\" }" ||
                text == "{ \"name\": \"a\\/b\", \"timeExch\": 7 }")
        << text;

    algo::Quote quote;
    quote.bid = 3.0;
    quote.ask = -0.25;
    quote.last = 1e-7;
    const std::string quoteText = quote.writeToJsonString();
    // The trailing comma shows that another member follows. 3.0 is written as "3", with no decimal
    // part.
    EXPECT_NE(quoteText.find("\"bid\": 3,"), std::string::npos) << quoteText;
    EXPECT_NE(quoteText.find("\"ask\": -0.25"), std::string::npos) << quoteText;
    // 1e-7 is written as "0", so the trimmed form does not keep very small magnitudes.
    EXPECT_NE(quoteText.find("\"last\": 0,"), std::string::npos) << quoteText;
}

TEST(RecordJson, DefaultQuoteHasEveryKeyWithBooleanAndEmptyDepth) {
    const algo::Quote quote;
    const JsonValuePtr json = quote.writeToJson();
    // A default Quote writes all 29 of its members.
    EXPECT_EQ(keysOf(json).size(), 29u);
    auto stale = sdkzif::JsonValueBooleanPtr::dynamicCast(objectOf(json)->value.at("stale"));
    ASSERT_TRUE(stale);
    EXPECT_FALSE(stale->value);
    EXPECT_EQ(arraySizeAt(json, "bids"), 0u);
    EXPECT_EQ(arraySizeAt(json, "asks"), 0u);
    const std::string text = quote.writeToJsonString();
    // An empty array is written as "[", two spaces and "]".
    EXPECT_NE(text.find("\"bids\": [  ]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"stale\": false"), std::string::npos) << text;
}

TEST(RecordJson, DepthLevelsAreNestedObjects) {
    algo::Quote quote;
    algo::QtyPrice level;
    level.quantity = 200;
    level.price = 10.5;
    quote.asks = {level, level};
    // The text is parsed back, so the nested level objects are checked after a full text round
    // trip.
    const JsonValuePtr json = sdkzif::TC_Json::parse(quote.writeToJsonString());
    auto asks = sdkzif::JsonValueArrayPtr::dynamicCast(objectOf(json)->value.at("asks"));
    ASSERT_TRUE(asks);
    ASSERT_EQ(asks->value.size(), 2u);
    // Each depth level becomes an object with exactly two members.
    EXPECT_EQ(keysOf(asks->value[1]), (std::set<std::string>{"quantity", "price"}));
    EXPECT_EQ(numberAt(asks->value[1], "price", false), 10.5);
}

TEST(RecordJson, DefaultBarIntervalAndBarList) {
    const JsonValuePtr interval = algo::BarInterval().writeToJson();
    EXPECT_EQ(keysOf(interval),
              (std::set<std::string>{"barType", "interval", "prepareTradeDate", "timeRanges"}));
    EXPECT_EQ(numberAt(interval, "barType", true), 0.0);
    // `timeRanges` is written as an object, not an array, and it is empty by default.
    EXPECT_TRUE(keysOf(objectOf(interval)->value.at("timeRanges")).empty());

    algo::BarInterval ranged;
    ranged.timeRanges = {{"09:30", "11:30"}};
    auto ranges = objectOf(ranged.writeToJson())->value.at("timeRanges");
    // A map entry becomes a member keyed by the entry's key, with the mapped text as a string
    // value.
    auto end = sdkzif::JsonValueStringPtr::dynamicCast(objectOf(ranges)->value.at("09:30"));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->value, "11:30");

    const JsonValuePtr list = algo::KBarList().writeToJson();
    // A default KBarList still writes its three empty arrays and its integer `binType`.
    EXPECT_EQ(keysOf(list), (std::set<std::string>{"data", "binBuf", "binType", "binBufKey"}));
    EXPECT_EQ(arraySizeAt(list, "data"), 0u);
    EXPECT_EQ(arraySizeAt(list, "binBuf"), 0u);
    EXPECT_EQ(arraySizeAt(list, "binBufKey"), 0u);
    EXPECT_EQ(numberAt(list, "binType", true), 0.0);
}

TEST(RecordJson, MarketStateAndTimedNotice) {
    algo::MarketDynamicInfo info;
    info.mst = 2;
    info.markets = {"CS"};
    const JsonValuePtr json = sdkzif::TC_Json::parse(info.writeToJsonString());
    EXPECT_EQ(keysOf(json).size(), 6u);
    EXPECT_EQ(numberAt(json, "mst", false), 2.0);  // read back from text: not marked integer
    EXPECT_EQ(arraySizeAt(json, "markets"), 1u);

    algo::KBarTimingNotify notice;
    // The nested `barList` is written as an object. Its one default bar appears in its `data`
    // array.
    notice.barList.data.resize(1);
    const JsonValuePtr noticeJson = notice.writeToJson();
    EXPECT_EQ(keysOf(noticeJson),
              (std::set<std::string>{"barList", "clockTimeSec", "clockAbsTime"}));
    EXPECT_EQ(arraySizeAt(objectOf(noticeJson)->value.at("barList"), "data"), 1u);
}

TEST(RecordJson, AccountsAndPositions) {
    const JsonValuePtr account = algo::Account().writeToJson();
    // The default Account writes 21 members, and `preUnitValue` must be one of them.
    EXPECT_EQ(keysOf(account).size(), 21u);
    EXPECT_EQ(keysOf(account).count("preUnitValue"), 1u);
    EXPECT_EQ(numberAt(account, "state", true), 0.0);
    EXPECT_EQ(keysOf(algo::OverallPosition().writeToJson()).size(), 34u);

    algo::SymbolPositionList list;
    list.longPosition.positionSide = 1;
    const JsonValuePtr json = list.writeToJson();
    EXPECT_EQ(keysOf(json), (std::set<std::string>{"longPosition", "shortPosition"}));
    // The default `shortPosition` is written as a full nested object with 24 members.
    EXPECT_EQ(keysOf(objectOf(json)->value.at("shortPosition")).size(), 24u);
    EXPECT_EQ(numberAt(objectOf(json)->value.at("longPosition"), "positionSide", true), 1.0);
}

TEST(RecordJson, StoredBarGroup) {
    algo::KBarGroupBin group;
    group.symbol = "A.CS";
    // `timsSpan` is the field's name as it stands, and the key checked below uses the same
    // spelling.
    group.timsSpan = 60;
    group.data.resize(2);
    // A two-byte string with a control byte. The string's explicit length keeps both bytes.
    group.data[0].binData = std::string("\x01z", 2);
    const JsonValuePtr json = group.writeToJson();
    EXPECT_EQ(keysOf(json), (std::set<std::string>{"symbol", "timsSpan", "data"}));
    EXPECT_EQ(arraySizeAt(json, "data"), 2u);
    EXPECT_EQ(keysOf(algo::TimeStampKBar().writeToJson()),
              (std::set<std::string>{"timeStamp", "binData"}));
    EXPECT_NE(group.writeToJsonString().find("\"binData\": \"\\u0001z\""), std::string::npos);
    std::ostringstream stream;
    stream << group;
    // For this record too, stream output matches `writeToJsonString`.
    EXPECT_EQ(stream.str(), group.writeToJsonString());
}

TEST(RecordJson, FrameworkMakersTakeRecordsAndTheirLists) {
    const std::vector<algo::KBar> bars(3);
    // `toJsonValue` on a vector of records gives an array with one element per record.
    auto array = sdkzif::JsonValueArrayPtr::dynamicCast(sdkzif::toJsonValue(bars));
    ASSERT_TRUE(array);
    EXPECT_EQ(array->value.size(), 3u);
    // `toJsonValue` on a single record gives its object, here with the four KBarList members.
    EXPECT_EQ(keysOf(sdkzif::toJsonValue(algo::KBarList())).size(), 4u);
}

}  // namespace
