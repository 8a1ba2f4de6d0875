// Reference-data, calendar and base-data records: defaults other than zero and byte forms.
#include <gtest/gtest.h>

#include "records/algo/DataBase.h"
#include "records/algo/DataBaseReq.h"
#include "records/algo/DataBaseRspBin.h"
#include "records/algo/DataConstIndexInfo.h"
#include "records/algo/MarketOpenSession.h"
#include "records/algo/RefData.h"
#include "records/algo/TimeSlot.h"
#include "support/RecordBytes.h"
#include "util/JsonValueBoolean.h"
#include "util/JsonValueNum.h"
#include "util/JsonValueObj.h"

namespace {

using ryn::test::bytesOfHex;
using ryn::test::decodeHex;
using ryn::test::decodeInto;
using ryn::test::encodeHex;

// MarketOpenSession and DataBase each write an empty nested struct even at their defaults.
TEST(BaseDataRecords, DefaultEncodings) {
    EXPECT_EQ(encodeHex(algo::RefData()), "");
    EXPECT_EQ(encodeHex(algo::TimeSlot()), "");
    EXPECT_EQ(encodeHex(algo::MarketOpenSession()), "3A 0B");
    EXPECT_EQ(encodeHex(algo::DataConstIndexInfo()), "");
    EXPECT_EQ(encodeHex(algo::DataBase()), "6A 0B");
    algo::DataBaseReq request;
    // Only a non-empty string is written; "v" travels as one length byte and one character.
    request.version = "v";
    EXPECT_EQ(encodeHex(request), "16 01 76");
    algo::DataBaseRspBin response;
    response.version = "v";
    response.buf = "b";
    EXPECT_EQ(encodeHex(response), "06 01 76 16 01 62");
}

TEST(BaseDataRecords, ReferenceDataDefaultsOtherThanZero) {
    algo::RefData refData;
    refData.shortSellable = false;
    // shortSellable's default is true, so false is the value that makes it appear, as a single
    // byte.
    EXPECT_EQ(encodeHex(refData), "DC");
    refData.shortSellable = true;
    refData.lotSize = 0;
    // lotSize defaults to 1, so a lot size of zero is written in full as an 8-byte zero double.
    EXPECT_EQ(encodeHex(refData), "55 00 00 00 00 00 00 00 00");
    refData.lotSize = 100;
    refData.isTemplate = false;
    refData.marginRate = 0.2;
    // Empty input restores the defaults other than zero: lot size and margin rate 1, isTemplate
    // true.
    decodeInto(bytesOfHex(""), refData);
    EXPECT_EQ(refData.lotSize, 1.0);
    EXPECT_EQ(refData.marginRate, 1.0);
    EXPECT_TRUE(refData.isTemplate);
}

TEST(BaseDataRecords, ReferenceDataJson) {
    const auto json = sdkzif::JsonValueObjPtr::dynamicCast(algo::RefData().writeToJson());
    ASSERT_TRUE(json);
    // The JSON object has 27 members and carries the defaults other than zero as well.
    EXPECT_EQ(json->value.size(), 27u);
    EXPECT_EQ(sdkzif::JsonValueNumPtr::dynamicCast(json->value.at("lotSize"))->value, 1.0);
    EXPECT_TRUE(sdkzif::JsonValueBooleanPtr::dynamicCast(json->value.at("shortSellable"))->value);
    EXPECT_EQ(sdkzif::JsonValueNumPtr::dynamicCast(json->value.at("listDate"))->value, 0.0);
    // The text form writes lotSize as 1, with a space after the colon.
    EXPECT_NE(algo::RefData().writeToJsonString().find("\"lotSize\": 1"), std::string::npos);
}

TEST(BaseDataRecords, UnsignedSlotValueTravelsWhole) {
    algo::TimeSlot slot;
    slot.value5 = 4000000000u;
    // 4000000000 stays whole as an 8-byte value and is not wrapped to a negative int32.
    EXPECT_EQ(encodeHex(slot), "53 00 00 00 00 EE 6B 28 00");
    EXPECT_EQ(decodeHex<algo::TimeSlot>("53 00 00 00 00 EE 6B 28 00").value5, 4000000000u);
    slot.isTrading = false;
    // false is kept after a round trip.
    EXPECT_FALSE(decodeHex<algo::TimeSlot>(encodeHex(slot)).isTrading);
}

TEST(BaseDataRecords, NestedFlagMapsRoundTrip) {
    algo::DataBase base;
    // Maps of dates to flags, one of them false, nested under a symbol, round-trip unchanged
    // alongside the version map.
    base.stFlags["600000.CS"] = {{20200101, true}, {20210101, false}};
    base.versions["BAR"] = "7";
    const algo::DataBase decoded = decodeHex<algo::DataBase>(encodeHex(base));
    EXPECT_EQ(decoded, base);
}

}  // namespace
