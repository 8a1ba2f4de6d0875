// Bar groups and their blobs: the exact layout before compression, the field forms that change
// with size, round trips, the empty and field-less blobs, and the JSON forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/TteException.h"
#include "strategy/store/CompressUtil.h"
#include "strategy/store/KBarProxy.h"
#include "strategy/store/ObjToBin.h"

namespace kolvex3test::kbar_proxy_conversions {
namespace {

using ryn::KBarProxy;

std::string bytes(std::initializer_list<uint8_t> values) { return std::string(values.begin(), values.end()); }

algo::KBar sampleBar(int64_t timeStop, double close) {
    algo::KBar bar;
    bar.symbol = "A.CS";
    bar.tradeDate = 20190102;
    bar.timeStop = timeStop;
    bar.timeSpan = 60;
    bar.high = close + 0.5;
    bar.low = close - 0.5;
    bar.open = close - 0.25;
    bar.close = close;
    bar.volume = 1200;
    bar.turnover = 12345.5;
    bar.isSuspended = 0;
    return bar;
}

algo::KBarGroup sampleGroup(int64_t span, int32_t barCount) {
    algo::KBarGroup group;
    group.symbol = "A.CS";
    group.timeSpan = span;
    for (int32_t index = 0; index < barCount; ++index) {
        group.bars.push_back(sampleBar(1546394460000 + 60000 * index, 10.0 + index));
    }
    return group;
}

// The blob's bytes before compression.
std::string uncompressed(const std::string& blob) {
    std::string text;
    EXPECT_TRUE(ryn::CompressUtil::lz4Uncompress(blob.data(), blob.size(), text));
    return text;
}

std::string blobOf(const algo::KBarGroup& group) {
    std::string blob;
    EXPECT_TRUE(KBarProxy::transToBin(KBarProxy::toBarGroupBin(group), blob));
    return blob;
}

template <typename Steps>
std::string capturedLog(Steps steps) {
    testing::internal::CaptureStdout();
    steps();
    return testing::internal::GetCapturedStdout();
}

TEST(KBarProxyConversions, BlobLayoutBeforeCompression) {
    const algo::KBarGroup group = sampleGroup(60, 1);
    const std::string barBytes = ryn::objToBin(group.bars[0]);
    ASSERT_LT(barBytes.size(), 256u);
    const std::string expected =
        bytes({0x06, 0x04, 'A', '.', 'C', 'S', 0x10, 0x3C, 0x29, 0x00, 0x01, 0x0A, 0x03, 0x00, 0x00, 0x01, 0x68,
               0x0C, 0x4A, 0xDF, 0x60, 0x16, static_cast<uint8_t>(barBytes.size())}) +
        barBytes + bytes({0x0B});
    EXPECT_EQ(uncompressed(blobOf(group)), expected);
}

TEST(KBarProxyConversions, FieldFormsFollowTheirSizes) {
    // A span of a day is a 4-byte integer at tag 1.
    const std::string daily = uncompressed(blobOf(sampleGroup(86400, 1)));
    EXPECT_EQ(daily.substr(6, 5), bytes({0x12, 0x00, 0x01, 0x51, 0x80}));

    // A bar encoding of 256 bytes or more is a string with a 4-byte length at tag 1.
    algo::KBarGroup group = sampleGroup(60, 1);
    group.symbol = "B.CS";
    group.bars[0].symbol = std::string(300, 'S');
    const std::string barBytes = ryn::objToBin(group.bars[0]);
    ASSERT_GE(barBytes.size(), 256u);
    const std::string text = uncompressed(blobOf(group));
    const std::string entryHead = bytes({0x0A, 0x03, 0x00, 0x00, 0x01, 0x68, 0x0C, 0x4A, 0xDF, 0x60, 0x17});
    const std::size_t at = text.find(entryHead);
    ASSERT_NE(at, std::string::npos);
    const uint32_t length = static_cast<uint32_t>(barBytes.size());
    EXPECT_EQ(text.substr(at + entryHead.size(), 4),
              bytes({static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                     static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)}));
    EXPECT_EQ(text.substr(at + entryHead.size() + 4), barBytes + bytes({0x0B}));
}

TEST(KBarProxyConversions, GroupsComeBackFieldForField) {
    for (const int32_t barCount : {1, 240}) {
        algo::KBarGroup group = sampleGroup(300, barCount);
        group.precision = 3;
        algo::KBarGroup decoded;
        ASSERT_TRUE(KBarProxy::binToBarGroup(blobOf(group), decoded));
        EXPECT_EQ(decoded, group);
        EXPECT_EQ(decoded.precision, sdkzif::kTteNoPrecision);
    }
}

TEST(KBarProxyConversions, BarsKeepTheirPriceEncoding) {
    algo::KBar bar = sampleBar(1546394460000, 10.25);
    bar.precision = 2;
    const algo::TimeStampKBar entry = KBarProxy::toTimeStampKBar(bar);
    EXPECT_EQ(entry.timeStamp, bar.timeStop);
    EXPECT_EQ(entry.binData, ryn::objToBin(bar));
    const algo::KBar back = KBarProxy::toKBar(entry);
    EXPECT_EQ(back, bar);
    EXPECT_EQ(back.precision, 2);
}

TEST(KBarProxyConversions, EntryTimeStampIsNotUsedAndEmptyEntriesGiveDefaultBars) {
    algo::KBarGroupBin groupBin = KBarProxy::toBarGroupBin(sampleGroup(60, 2));
    groupBin.data[0].timeStamp = 7;
    groupBin.data.insert(groupBin.data.begin() + 1, algo::TimeStampKBar());
    const algo::KBarGroup group = KBarProxy::toBarGroup(groupBin);
    ASSERT_EQ(group.bars.size(), 3u);
    EXPECT_EQ(group.bars[0].timeStop, 1546394460000);
    EXPECT_EQ(group.bars[1], algo::KBar());
    EXPECT_EQ(group.bars[2].close, 11.0);
}

TEST(KBarProxyConversions, EmptyGroupEncodesToNothingAndDoesNotReadBack) {
    std::string blob;
    ASSERT_TRUE(KBarProxy::transToBin(algo::KBarGroupBin(), blob));
    EXPECT_EQ(blob.size(), 1u);

    algo::KBarGroupBin groupBin;
    groupBin.symbol = "kept";
    algo::KBarGroup group;
    group.symbol = "kept";
    const std::string log = capturedLog([&] {
        EXPECT_FALSE(KBarProxy::binToBarGroupBin(blob, groupBin));
        EXPECT_FALSE(KBarProxy::binToBarGroup(blob, group));
    });
    EXPECT_EQ(groupBin.symbol, "kept");
    EXPECT_EQ(group.symbol, "kept");
    EXPECT_NE(log.find("ryn::KBarProxy::binToBarGroupBin::"), std::string::npos) << log;
    EXPECT_NE(log.find("]|kbar proxy uncompree failed!|bin=1\n"), std::string::npos) << log;
}

// A field above the group's own tags is a newer writer's: a blob that holds only such a field
// decodes to no known field and gives an empty group. (This test refused it while every field
// read past was counted as damage.) A field below a tag the group asked for is out of place: no
// writer puts it there, and the blob does not read.
TEST(KBarProxyConversions, ANewerWritersFieldReadsAndAFieldOutOfPlaceDoesNot) {
    const auto blobOfText = [](const std::string& text) {
        std::string blob;
        EXPECT_TRUE(ryn::CompressUtil::lz4Compress(text.data(), text.size(), blob));
        return blob;
    };
    algo::KBarGroupBin groupBin;
    groupBin.symbol = "kept";
    EXPECT_TRUE(KBarProxy::binToBarGroupBin(blobOfText(bytes({0x5C})), groupBin));  // tag 5, zero
    EXPECT_EQ(groupBin, algo::KBarGroupBin());
    // Tag 1 then tag 0, both zero: the search for the list steps over tag 0.
    EXPECT_THROW(KBarProxy::binToBarGroupBin(blobOfText(bytes({0x1C, 0x0C})), groupBin), sdkzif::TteDecodeException);
}

TEST(KBarProxyConversions, UndecodableContentRaisesTheCodecError) {
    std::string blob;
    const std::string wrongType = bytes({0x09});  // tag 0 declared as a list: a string is expected
    ASSERT_TRUE(ryn::CompressUtil::lz4Compress(wrongType.data(), wrongType.size(), blob));
    algo::KBarGroup group;
    EXPECT_THROW(KBarProxy::binToBarGroup(blob, group), sdkzif::TteException);

    algo::TimeStampKBar entry;
    entry.binData = bytes({0x16, 0x50});  // a text whose length runs past the end
    EXPECT_THROW(KBarProxy::toKBar(entry), sdkzif::TteException);
}

TEST(KBarProxyConversions, JsonFormsNameTheFields) {
    algo::KBarGroupBin groupBin;
    groupBin.symbol = "A.CS";
    groupBin.timsSpan = 60;
    algo::TimeStampKBar entry;
    entry.timeStamp = 1546394460000;
    entry.binData = "ab";
    groupBin.data.push_back(entry);
    const std::string text = groupBin.writeToJsonString();
    EXPECT_NE(text.find("\"symbol\": \"A.CS\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"timsSpan\": 60"), std::string::npos) << text;
    EXPECT_NE(text.find("\"data\": [ { "), std::string::npos) << text;
    EXPECT_NE(text.find("\"timeStamp\": 1546394460000"), std::string::npos) << text;
    EXPECT_NE(text.find("\"binData\": \"ab\""), std::string::npos) << text;
}

}  // namespace

}  // namespace kolvex3test::kbar_proxy_conversions
