// Strategy configuration records: byte forms, defaults other than zero, and the reset rules.
#include <gtest/gtest.h>

#include "codec/TteException.h"
#include "records/algo/AnalyzerParam.h"
#include "records/algo/Instrument.h"
#include "records/algo/JsonFieldDesc.h"
#include "records/algo/StrategyDynamicParam.h"
#include "records/algo/StrategyPrepareData.h"
#include "records/algo/StrategyStaticConf.h"
#include "support/RecordBytes.h"
#include "util/JsonValueObj.h"

namespace {

using ryn::test::bytesOfHex;
using ryn::test::decodeHex;
using ryn::test::decodeInto;
using ryn::test::encodeHex;

TEST(StrategyRecords, DefaultEncodings) {
    // type 1, lang as the zero head, prepareData (tag 21) holding only its price mode.
    EXPECT_EQ(encodeHex(algo::StrategyStaticConf()), "40 01 5C FA 15 2C 0B");
    EXPECT_EQ(encodeHex(algo::StrategyPrepareData()), "2C");
    EXPECT_EQ(encodeHex(algo::Instrument()), "");
    EXPECT_EQ(encodeHex(algo::JsonFieldDesc()), "16 00 2C 7C");
    EXPECT_EQ(encodeHex(algo::AnalyzerParam()), "");
    EXPECT_EQ(encodeHex(algo::StrategyDynamicParam()), "");
}

TEST(StrategyRecords, RecordIntervalIsComparedWithThreeHundred) {
    algo::StrategyStaticConf conf;
    conf.recordInterval = 0;
    // Setting `recordInterval` to 0 makes it appear in the encoding. Per the test name, it is
    // written only when it differs from 300.
    EXPECT_EQ(encodeHex(conf), "40 01 5C FC 11 FA 15 2C 0B");
    conf.type = 7;
    conf.lang = 2;
    // Decoding empty input resets `recordInterval` to 300, `type` to 1 and `lang` to 0, because
    // absent fields take their defaults.
    decodeInto(bytesOfHex(""), conf);
    EXPECT_EQ(conf.recordInterval, 300);
    EXPECT_EQ(conf.type, 1);
    EXPECT_EQ(conf.lang, 0);
}

TEST(StrategyRecords, ResetLeavesEnumerationsContainersAndNestedData) {
    algo::StrategyStaticConf conf;
    conf.type = 7;
    conf.lang = 2;
    conf.name = "n";
    conf.recordInterval = 60;
    conf.analyzerNames = {"a"};
    conf.prepareData.priceMode = 1;
    // `resetDefault` resets `name` and `recordInterval`. It leaves the enumerations `type` and
    // `lang`, the `analyzerNames` list and the nested `prepareData` as they were.
    conf.resetDefault();
    EXPECT_EQ(conf.type, 7);
    EXPECT_EQ(conf.lang, 2);
    EXPECT_EQ(conf.name, "");
    EXPECT_EQ(conf.recordInterval, 300);
    EXPECT_EQ(conf.analyzerNames.size(), 1u);
    EXPECT_EQ(conf.prepareData.priceMode, 1);
}

TEST(StrategyRecords, ParameterDescriptionRequiresNameAndType) {
    try {
        decodeHex<algo::JsonFieldDesc>("2C 7C");
        FAIL() << "no exception";
    } catch (const sdkzif::TteDecodeRequireNotExist& failure) {
        // The message names the first required tag that is missing.
        EXPECT_EQ(std::string(failure.what()), "require field not exist, tag: 1");
    }
    try {
        decodeHex<algo::JsonFieldDesc>("16 00 7C");
        FAIL() << "no exception";
    } catch (const sdkzif::TteDecodeRequireNotExist& failure) {
        // `rfind` at position 0 checks only the prefix, so the message may carry more text after
        // the tag number.
        EXPECT_EQ(std::string(failure.what()).rfind("require field not exist, tag: 2", 0), 0u)
            << failure.what();
    }
    // `visible` and `isRequire` are absent here and decode as true.
    algo::JsonFieldDesc desc = decodeHex<algo::JsonFieldDesc>("16 00 2C");
    EXPECT_TRUE(desc.visible);
    EXPECT_TRUE(desc.isRequire);
}

TEST(StrategyRecords, TrueDefaultsAreWrittenOnlyWhenFalse) {
    algo::AnalyzerParam param;
    param.enable = false;
    // `enable` defaults to true. Setting it to false puts it in the encoding, and the default
    // writes nothing.
    EXPECT_EQ(encodeHex(param), "5C");
    EXPECT_FALSE(decodeHex<algo::AnalyzerParam>("5C").enable);
    EXPECT_TRUE(decodeHex<algo::AnalyzerParam>("").enable);
    algo::JsonFieldDesc desc;
    desc.visible = false;
    // The same rule holds for `visible`. Its entry appears among the bytes of the other default
    // fields.
    EXPECT_EQ(encodeHex(desc), "16 00 2C 5C 7C");
}

TEST(StrategyRecords, InstrumentSkipsUnusedTags) {
    // The input also carries a tag the record does not use. Decoding skips it and still reads the
    // fields on either side.
    const algo::Instrument instrument = decodeHex<algo::Instrument>("06 01 61 10 05 26 01 62 36 01 63");
    EXPECT_EQ(instrument.symbol, "a");
    EXPECT_EQ(instrument.accountId, "c");
}

TEST(StrategyRecords, EmptyDynamicParametersStillHaveAllJsonKeys) {
    const auto json = sdkzif::JsonValueObjPtr::dynamicCast(algo::StrategyDynamicParam().writeToJson());
    ASSERT_TRUE(json);
    // Empty parameters still write all three keys.
    EXPECT_EQ(json->value.size(), 3u);
    EXPECT_EQ(json->value.count("analyzerParams"), 1u);
}

}  // namespace
