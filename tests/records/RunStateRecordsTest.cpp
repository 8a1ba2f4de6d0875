// Strategy run-state and exchange records: byte forms and the reset rules.
#include <gtest/gtest.h>

#include "codec/TteException.h"
#include "records/algo/StrategyDataSetRsp.h"
#include "records/algo/StrategyDynamicRun.h"
#include "records/algo/StrategyFocusInstruments.h"
#include "records/algo/StrategyInfo.h"
#include "records/algo/StrategyInitInfo.h"
#include "records/algo/StrategyInitInfoReq.h"
#include "support/RecordBytes.h"
#include "util/JsonValueObj.h"

namespace {

using ryn::test::bytesOfHex;
using ryn::test::decodeHex;
using ryn::test::decodeInto;
using ryn::test::encodeHex;

TEST(RunStateRecords, DefaultEncodings) {
    // These are the encodings of default-constructed records. Two of the records encode to no
    // bytes at all.
    EXPECT_EQ(encodeHex(algo::StrategyDynamicRun()), "1C FC 19");
    EXPECT_EQ(encodeHex(algo::StrategyInfo()), "0A 40 01 5C FA 15 2C 0B 0B 1A 0B 2A 1C FC 19 0B");
    EXPECT_EQ(encodeHex(algo::StrategyInitInfoReq()), "");
    EXPECT_EQ(encodeHex(algo::StrategyFocusInstruments()), "19 0C");
    EXPECT_EQ(encodeHex(algo::StrategyDataSetRsp()), "");
}

TEST(RunStateRecords, HighTagsFollowTheLowOnes) {
    algo::StrategyDynamicRun run;
    run.updateTime = 5;
    // With `updateTime` set, new bytes appear before the bytes that end the default encoding. Per
    // the test name, the higher-tag field is written after the lower ones.
    EXPECT_EQ(encodeHex(run), "1C F0 14 05 FC 19");
    run.positionSnap = false;
    EXPECT_EQ(encodeHex(run), "1C F0 14 05 FC 19 FC 1B");
}

TEST(RunStateRecords, RunStateSkipsUnusedTagsAndResetsItsFlag) {
    algo::StrategyDynamicRun run;
    run.positionSnap = false;
    run.state = 3;
    // The record starts out with non-default values. The input holds tags this record does not
    // use, and decoding must skip them.
    decodeInto(bytesOfHex("10 02 F0 09 07 F6 13 01 78 F0 14 05"), run);
    EXPECT_EQ(run.state, 2);
    EXPECT_EQ(run.updateTime, 5);
    // `positionSnap` is absent from the input, so decoding resets it to true. `procState` is reset
    // to 0 in the same way.
    EXPECT_TRUE(run.positionSnap);
    EXPECT_EQ(run.procState, 0);
}

TEST(RunStateRecords, FocusSymbolsAreRequired) {
    // Empty input throws because the symbols field is required. Input that has the field with an
    // empty list decodes without error.
    EXPECT_THROW(decodeHex<algo::StrategyFocusInstruments>(""), sdkzif::TteDecodeRequireNotExist);
    EXPECT_TRUE(decodeHex<algo::StrategyFocusInstruments>("19 0C").symbols.empty());
}

TEST(RunStateRecords, InitInfoResetsItsTradeDate) {
    algo::StrategyInitInfo info;
    info.tradeDate = 20240102;
    info.extendInfo["k"] = "v";
    decodeInto(bytesOfHex("0A 0B"), info);
    // The trade date is absent from the input and is reset to 0. The `extendInfo` map is left with
    // the entry it had.
    EXPECT_EQ(info.tradeDate, 0);
    EXPECT_EQ(info.extendInfo.at("k"), "v");
}

TEST(RunStateRecords, DataSetAnswerJsonKeys) {
    const auto json = sdkzif::JsonValueObjPtr::dynamicCast(algo::StrategyDataSetRsp().writeToJson());
    ASSERT_TRUE(json);
    // The default record still writes each of these three keys.
    EXPECT_EQ(json->value.count("instset"), 1u);
    EXPECT_EQ(json->value.count("symbols"), 1u);
    EXPECT_EQ(json->value.count("markets"), 1u);
}

}  // namespace
