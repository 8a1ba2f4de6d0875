// Bar records: byte forms, the reset rules of decoding and the stored bar-group form.
#include <gtest/gtest.h>

#include "records/algo/BarInterval.h"
#include "records/algo/KBar.h"
#include "records/algo/KBarGroup.h"
#include "records/algo/KBarGroupBin.h"
#include "records/algo/KBarList.h"
#include "records/algo/KBarReq.h"
#include "records/algo/KBarSetReq.h"
#include "records/algo/KBarTimingNotify.h"
#include "records/algo/KBarTimingNotifyReq.h"
#include "records/algo/TimeStampKBar.h"
#include "records/algo/TimingClock.h"
#include "support/RecordBytes.h"

namespace {

using ryn::test::bytesOfHex;
using ryn::test::decodeHex;
using ryn::test::decodeInto;
using ryn::test::encodeHex;

// Most bar records encode to nothing at their defaults.
TEST(BarRecords, DefaultEncodings) {
    EXPECT_EQ(encodeHex(algo::KBar()), "");
    EXPECT_EQ(encodeHex(algo::KBarList()), "");
    EXPECT_EQ(encodeHex(algo::TimingClock()), "");
    EXPECT_EQ(encodeHex(algo::KBarGroupBin()), "");
    EXPECT_EQ(encodeHex(algo::TimeStampKBar()), "");
    // Bar types are always written.
    EXPECT_EQ(encodeHex(algo::BarInterval()), "0C");
    EXPECT_EQ(encodeHex(algo::KBarReq()), "1C");
    EXPECT_EQ(encodeHex(algo::KBarSetReq()), "3C");
    EXPECT_EQ(encodeHex(algo::KBarTimingNotifyReq()), "2C");
    // The notice writes its nested bar list as an empty struct even at defaults.
    EXPECT_EQ(encodeHex(algo::KBarTimingNotify()), "1A 0B");
}

TEST(BarRecords, SuspensionFlagIsAnIntegerWithTheLongHead) {
    algo::KBar bar;
    bar.isSuspended = 1;
    // The flag's tag is above 14, so the head is F0 followed by the tag byte 0x11, then the value.
    EXPECT_EQ(encodeHex(bar), "F0 11 01");
    EXPECT_EQ(decodeHex<algo::KBar>("F0 11 01").isSuspended, 1);
    // Any integer is kept as it arrives; 5 is not folded to 1.
    EXPECT_EQ(decodeHex<algo::KBar>("F0 11 05").isSuspended, 5);
}

TEST(BarRecords, ResetCoversEveryBarField) {
    algo::KBar bar;
    bar.symbol = "IF2401.CF";
    bar.close = 3.5;
    bar.isSuspended = 1;
    // Only the trade date is present; every other field, whether string, double or flag, goes back
    // to its default.
    decodeInto(bytesOfHex("20 03"), bar);
    EXPECT_EQ(bar.tradeDate, 3);
    EXPECT_EQ(bar.symbol, "");
    EXPECT_EQ(bar.close, 0.0);
    EXPECT_EQ(bar.isSuspended, 0);
}

TEST(BarRecords, CountAboveTheInt32RangeTravelsAsEightBytes) {
    algo::KBarReq request;
    request.count = 4000000000u;
    // 4000000000 does not fit in an int32, so it travels as eight bytes, 0x00000000EE6B2800.
    EXPECT_EQ(encodeHex(request), "1C 53 00 00 00 00 EE 6B 28 00");
    EXPECT_EQ(decodeHex<algo::KBarReq>("1C 53 00 00 00 00 EE 6B 28 00").count, 4000000000u);
    // The low 32 bits of a wider value are kept.
    EXPECT_EQ(decodeHex<algo::KBarReq>("1C 53 00 00 00 01 00 00 00 07").count, 7u);
}

TEST(BarRecords, ListFormTypeIsLeftOutAtZeroAndNeverReadFromAnotherTag) {
    algo::KBarList list;
    EXPECT_EQ(encodeHex(list), "");
    list.binType = 3;
    EXPECT_EQ(encodeHex(list), "40 03");
    // "30 03" puts 3 under tag 3, not binType's tag 4, so binType is reset to zero rather than
    // read from it.
    decodeInto(bytesOfHex("30 03"), list);
    EXPECT_EQ(list.binType, 0);
}

TEST(BarRecords, SetRequestKeepsAbsentSymbolsAndResetsItsNumbers) {
    algo::KBarSetReq request;
    request.symbols = {"a.CS", "b.CS"};
    request.barType = 2;
    request.interval = 5;
    request.tradeDate = 20240102;
    request.option = 9;
    request.binType = 3;
    // Only the always-written bar type is present: the absent vector keeps both symbols and every
    // absent number goes to zero.
    decodeInto(bytesOfHex("3C"), request);
    EXPECT_EQ(request.symbols, (std::vector<std::string>{"a.CS", "b.CS"}));
    EXPECT_EQ(request.barType, 0);
    EXPECT_EQ(request.interval, 0);
    EXPECT_EQ(request.tradeDate, 0);
    EXPECT_EQ(request.option, 0);
    EXPECT_EQ(request.binType, 0);
}

TEST(BarRecords, StoredBarGroupHasTheDocumentedLayout) {
    algo::KBar bar;
    bar.close = 1.5;
    sdkzif::TteWriter barWriter;
    bar.writeTo(barWriter);
    // The bar's own bytes become the entry's binData, so the group embeds a second, complete
    // encoding.
    const std::vector<char> barBytes = barWriter.toBytes();

    algo::TimeStampKBar entry;
    entry.timeStamp = 1546394460000;
    entry.binData.assign(barBytes.begin(), barBytes.end());
    algo::KBarGroupBin group;
    group.symbol = "A.CS";
    group.timsSpan = 60;
    group.data.push_back(entry);

    // Expected layout: the symbol "A.CS", the span 60 as 0x3C, then a list of one entry holding an
    // 8-byte timestamp and a 9-byte run that is exactly the bar's bytes.
    EXPECT_EQ(encodeHex(group),
              "06 04 41 2E 43 53 10 3C 29 00 01 0A 03 00 00 01 68 0C 4A DF 60 16 09 " +
                  ryn::test::hexOf(barBytes) + " 0B");
    const algo::KBarGroupBin decoded = ryn::test::decode<algo::KBarGroupBin>(ryn::test::encode(group));
    // The round trip restores the group, and the embedded run still decodes to the original bar.
    EXPECT_EQ(decoded, group);
    EXPECT_EQ(ryn::test::decode<algo::KBar>(bytesOfHex(ryn::test::hexOf(barBytes))), bar);
}

TEST(BarRecords, StoredGroupSpanAndLongBarEncodings) {
    algo::KBarGroupBin group;
    group.timsSpan = 86400;
    // 86400 needs more than two bytes, so the span is written as four, 0x00015180.
    EXPECT_EQ(encodeHex(group), "12 00 01 51 80");
    algo::TimeStampKBar entry;
    entry.binData.assign(256, 'x');
    // A 256-byte run needs a four-byte length, 0x00000100, after its head; only those first five
    // bytes are compared.
    EXPECT_EQ(encodeHex(entry).substr(0, 14), "17 00 00 01 00");
}

TEST(BarRecords, TimedNoticeDecodesItsNestedListAndResetsItsClocks) {
    algo::KBarTimingNotify notice;
    notice.clockTimeSec = 5;
    notice.barList.binType = 3;
    notice.barList.binBufKey = {"kept"};
    // The nested list is present but empty, so its binType resets while its absent binBufKey keeps
    // "kept"; the absent clockTimeSec resets and clockAbsTime is read as 9.
    decodeInto(bytesOfHex("1A 0B 30 09"), notice);
    EXPECT_EQ(notice.clockTimeSec, 0);
    EXPECT_EQ(notice.clockAbsTime, 9);
    EXPECT_EQ(notice.barList.binType, 0);
    EXPECT_EQ(notice.barList.binBufKey, std::vector<std::string>{"kept"});
}

TEST(BarRecords, BarIntervalCopiesItsRanges) {
    algo::BarInterval interval;
    interval.barType = 2;
    interval.interval = 5;
    interval.prepareTradeDate = 3;
    interval.timeRanges = {{"09:30", "11:30"}, {"13:00", "15:00"}};
    const algo::BarInterval copy = interval;
    EXPECT_EQ(copy, interval);
    // Both a copy and a round trip keep every field, including the nested pairs of time ranges.
    EXPECT_EQ(ryn::test::decode<algo::BarInterval>(ryn::test::encode(interval)), interval);
}

}  // namespace
