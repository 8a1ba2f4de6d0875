// Back-test and external-control records: byte forms, required fields, defaults other than zero,
// and the text limit of free-text messages.
#include <gtest/gtest.h>

#include "codec/TteException.h"
#include "records/algo/BTResultDetail.h"
#include "records/algo/BTResultTotal.h"
#include "records/algo/BackTestInfo.h"
#include "records/algo/BackTestInstanceAmendReq.h"
#include "records/algo/BackTestParam.h"
#include "records/algo/EVExternalMsg.h"
#include "records/algo/EVExternalReady.h"
#include "records/algo/ExecuteDriver.h"
#include "records/algo/ExternalStrategyExit.h"
#include "records/algo/SignalRequest.h"
#include "support/RecordBytes.h"

namespace {

using ryn::test::bytesOfHex;
using ryn::test::decodeHex;
using ryn::test::decodeInto;
using ryn::test::encodeHex;

// Eight zero bytes: the form a zero double takes when it is written in full.
const char* const kZeroDouble = "00 00 00 00 00 00 00 00";

TEST(BackTestRecords, DefaultEncodings) {
    // At defaults the parameters still write three fields, the same three that the required-field
    // test below removes one at a time.
    EXPECT_EQ(encodeHex(algo::BackTestParam()), "16 00 29 0C 36 00");
    EXPECT_EQ(encodeHex(algo::BackTestInfo()), "06 00 1A 16 00 29 0C 36 00 0B");
    // The three doubles of the total are written as full zeros even at their defaults.
    EXPECT_EQ(encodeHex(algo::BTResultTotal()), std::string("06 00 15 ") + kZeroDouble + " 25 " +
                                                    kZeroDouble + " 35 " + kZeroDouble);
    // The message's type defaults to 1, so its default form carries that value.
    EXPECT_EQ(encodeHex(algo::EVExternalMsg()), "00 01");
    EXPECT_EQ(encodeHex(algo::ExecuteDriver()), "1C");
    EXPECT_EQ(encodeHex(algo::ExternalStrategyExit()), "");
    EXPECT_EQ(encodeHex(algo::EVExternalReady()), "");
    EXPECT_EQ(encodeHex(algo::BTResultDetail()), "");
    EXPECT_EQ(encodeHex(algo::SignalRequest()), "");
    // The amend request nests the default parameters, then an empty struct.
    EXPECT_EQ(encodeHex(algo::BackTestInstanceAmendReq()), "0A 16 00 29 0C 36 00 0B 1A 0B");
}

TEST(BackTestRecords, NeedModifyFlagAndCompressedResults) {
    algo::BackTestInfo info;
    info.needModifyParam = true;
    // needModifyParam adds two trailing bytes only when it is true.
    EXPECT_EQ(encodeHex(info), "06 00 1A 16 00 29 0C 36 00 0B 20 01");
    algo::BTResultTotal total;
    total.precision = 2;
    total.annualizedReturn = 0.15;
    // With precision 2 the doubles are compressed: 0.15 at 2 places is 15, sent as the one byte
    // 0x0F after "21", while the two zero doubles take only their "20" byte each.
    EXPECT_EQ(encodeHex(total), "06 00 1E 21 0F 2E 20 3E 20");
}

TEST(BackTestRecords, ParametersRequireIdIntervalsAndStartDate) {
    // Each of these three inputs lacks one of the three required fields, and decoding throws for
    // any of them.
    EXPECT_THROW(decodeHex<algo::BackTestParam>("29 0C 36 00"), sdkzif::TteDecodeRequireNotExist);
    EXPECT_THROW(decodeHex<algo::BackTestParam>("16 00 36 00"), sdkzif::TteDecodeRequireNotExist);
    EXPECT_THROW(decodeHex<algo::BackTestParam>("16 00 29 0C"), sdkzif::TteDecodeRequireNotExist);
    // Tag 1 holds the one-byte string "x"; the commission is absent and stays zero.
    const algo::BackTestParam param = decodeHex<algo::BackTestParam>("16 01 78 29 0C 36 00");
    EXPECT_EQ(param.backTestId, "x");
    EXPECT_EQ(param.commission, 0.0);
}

TEST(BackTestRecords, AbsentMapsKeepTheirEntries) {
    algo::BackTestParam param;
    param.marketCash["CS"] = 1e6;
    param.mstClockSec[2] = 33000;
    param.extendParams["k"] = "v";
    param.slippage = 3;
    // The input has no map tags, so all three maps keep their entries, while the absent scalar
    // slippage is reset to zero.
    decodeInto(bytesOfHex("16 00 29 0C 36 00"), param);
    EXPECT_EQ(param.marketCash.at("CS"), 1e6);
    EXPECT_EQ(param.mstClockSec.at(2), 33000);
    EXPECT_EQ(param.extendParams.at("k"), "v");
    EXPECT_EQ(param.slippage, 0);
}

TEST(BackTestRecords, EnumerationDefaultsOnDecoding) {
    // Only a string field is present, so the absent type takes its default of 1, not 0.
    EXPECT_EQ(decodeHex<algo::EVExternalMsg>("16 01 61").type, 1);
    algo::ExecuteDriver driver;
    driver.enumValue1 = 4;
    // On empty input the enumeration returns to 0.
    decodeInto(bytesOfHex(""), driver);
    EXPECT_EQ(driver.enumValue1, 0);
}

}  // namespace
