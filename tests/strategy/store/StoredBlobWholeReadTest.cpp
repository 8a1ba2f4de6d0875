// A stored blob is read whole or not at all: every reader of a bar group (the shared group read,
// the listing's check, the conversion) and of a day's ticks refuses a blob damaged so that
// optional reads would take it for a shorter one, and still reads the sound blob and the forms
// earlier versions stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/TteException.h"
#include "common/ENO.h"
#include "records/algo/Quote.h"
#include "strategy/store/BinToObj.h"
#include "strategy/store/KBarGroupCheck.h"
#include "strategy/store/KBarProxy.h"
#include "strategy/store/QuoteListBin.h"
#include "support/DamagedBlobs.h"
#include "support/KBarBlobs.h"

namespace kolvex3test::stored_blob_whole_read {
namespace {

constexpr int64_t kFirstStop = 1546392660000;  // 2019-01-02 09:31 (UTC+8)

std::vector<algo::KBar> threeBars() {
    std::vector<algo::KBar> bars;
    for (int64_t minute = 0; minute < 3; ++minute) {
        bars.push_back(kbar_blobs::bar("A.CS", 20190102, kFirstStop + minute * 60000, 60, 10.0 + minute));
    }
    return bars;
}

std::vector<algo::Quote> threeQuotes() {
    std::vector<algo::Quote> quotes(3);
    for (std::size_t index = 0; index < quotes.size(); ++index) {
        quotes[index].symbol = "A.CS";
        quotes[index].last = 10.5 + static_cast<double>(index);
        quotes[index].timeStamp = kFirstStop + static_cast<int64_t>(index);
    }
    return quotes;
}

// Whether the conversion reads the group, and how many bars it gives (an exception is a refusal).
bool convertsWhole(const std::string& blob, std::size_t& bars) {
    algo::KBarGroup group;
    try {
        testing::internal::CaptureStdout();
        const bool read = ryn::KBarProxy::binToBarGroup(blob, group);
        testing::internal::GetCapturedStdout();
        bars = group.bars.size();
        return read;
    } catch (const sdkzif::TteDecodeException&) {
        testing::internal::GetCapturedStdout();
        return false;
    }
}

TEST(StoredBlobWholeRead, ASoundGroupReadsThroughEveryReader) {
    const std::string blob = kbar_blobs::groupBlob("A.CS", 60, threeBars());
    algo::KBarGroup group;
    int code = -1;
    EXPECT_EQ(ryn::KBarGroupCheck::readGroup(blob, group, code), "");
    EXPECT_EQ(code, ryn::ENO_SUCC);
    EXPECT_TRUE(group.bars == threeBars());
    EXPECT_EQ(group.symbol, "A.CS");
    EXPECT_EQ(group.timeSpan, 60);
    EXPECT_EQ(ryn::KBarGroupCheck::blobFault(blob), "");
    std::size_t bars = 0;
    EXPECT_TRUE(convertsWhole(blob, bars));
    EXPECT_EQ(bars, 3u);
}

TEST(StoredBlobWholeRead, EveryGroupReaderRefusesAGroupThatReadsOnlyInPart) {
    const std::string sound = kbar_blobs::groupBlob("A.CS", 60, threeBars());
    for (const damaged_blobs::Damage& damage : damaged_blobs::groupDamages()) {
        SCOPED_TRACE(damage.name);
        const std::string blob = damage.apply(sound);
        algo::KBarGroup group;
        int code = ryn::ENO_SUCC;
        const std::string fault = ryn::KBarGroupCheck::readGroup(blob, group, code);
        EXPECT_NE(fault.find("does not decode|error="), std::string::npos) << fault;
        EXPECT_EQ(code, ryn::ENO_DATA_RD_EXCEPTION);
        int checked = ryn::ENO_SUCC;
        EXPECT_NE(ryn::KBarGroupCheck::blobFault(blob, checked), "");
        EXPECT_EQ(checked, ryn::ENO_DATA_UNCOMPRESS_FAIL);
        std::size_t bars = 0;
        EXPECT_FALSE(convertsWhole(blob, bars)) << bars << " bars";
    }
}

TEST(StoredBlobWholeRead, TheGroupReadRefusesBarsOutOfOrderOrTwice) {
    std::vector<algo::KBar> doubled = threeBars();
    doubled.insert(doubled.begin() + 1, doubled[1]);
    algo::KBarGroup group;
    int code = ryn::ENO_SUCC;
    const std::string fault = ryn::KBarGroupCheck::readGroup(kbar_blobs::groupBlob("A.CS", 60, doubled), group, code);
    EXPECT_NE(fault.find("bars not in increasing timeStop|index=2"), std::string::npos) << fault;
    EXPECT_EQ(code, ryn::ENO_KBAR_DATA_UNVALID);

    EXPECT_EQ(ryn::KBarGroupCheck::readGroup("not an lz4 block", group, code), "does not uncompress|size=16");
    EXPECT_EQ(code, ryn::ENO_DATA_UNCOMPRESS_FAIL);
}

// Forms the format allows and earlier versions stored: a group without bars (symbol and span
// only), an entry whose bar encoding is empty (a default bar).
TEST(StoredBlobWholeRead, FormsTheFormatAllowsStillRead) {
    algo::KBarGroup group;
    int code = -1;
    EXPECT_EQ(ryn::KBarGroupCheck::readGroup(kbar_blobs::groupBlob("A.CS", 60, {}), group, code), "");
    EXPECT_TRUE(group.bars.empty());
    EXPECT_EQ(group.symbol, "A.CS");

    algo::KBarGroupBin withEmptyEntry = ryn::KBarProxy::toBarGroupBin(group);
    withEmptyEntry.data.emplace_back();
    std::string blob;
    ASSERT_TRUE(ryn::KBarProxy::transToBin(withEmptyEntry, blob));
    EXPECT_EQ(ryn::KBarGroupCheck::readGroup(blob, group, code), "");
    ASSERT_EQ(group.bars.size(), 1u);
    EXPECT_EQ(group.bars[0], algo::KBar());
    EXPECT_EQ(ryn::KBarGroupCheck::blobFault(blob), "");
}

// The check keeps its decoding storage from one group to the next (a listing checks thousands):
// a group without a list is judged on its own, not on the bars of the group checked before it.
TEST(StoredBlobWholeRead, TheCheckJudgesAGroupWithoutBarsOnItsOwn) {
    std::vector<algo::KBar> outOfOrder = threeBars();
    std::swap(outOfOrder[0], outOfOrder[2]);
    EXPECT_NE(ryn::KBarGroupCheck::blobFault(kbar_blobs::groupBlob("A.CS", 60, outOfOrder)), "");
    EXPECT_EQ(ryn::KBarGroupCheck::blobFault(kbar_blobs::groupBlob("B.CS", 60, {})), "");
}

TEST(StoredBlobWholeRead, TheTickReadRefusesAListThatReadsOnlyInPart) {
    const std::string sound = ryn::objToBin(threeQuotes());
    std::vector<algo::Quote> quotes;
    ryn::quotesFromBin(sound, quotes);
    ASSERT_EQ(quotes.size(), 3u);
    EXPECT_EQ(quotes[2].last, 12.5);
    for (const damaged_blobs::Damage& damage : damaged_blobs::tickDamages()) {
        SCOPED_TRACE(damage.name);
        quotes.assign(7, algo::Quote());
        EXPECT_THROW(ryn::quotesFromBin(damage.apply(sound), quotes), sdkzif::TteDecodeException)
            << quotes.size() << " quotes";
    }
}

// An empty blob is a day stored without ticks; an empty list reads as none.
TEST(StoredBlobWholeRead, EmptyTickBlobsHoldNoQuotes) {
    std::vector<algo::Quote> quotes(2);
    ryn::quotesFromBin(std::string(), quotes);
    EXPECT_TRUE(quotes.empty());
    quotes.resize(2);
    ryn::quotesFromBin(std::string("\x09\x0C", 2), quotes);
    EXPECT_TRUE(quotes.empty());
}

TEST(StoredBlobWholeRead, TheWholeReadSaysWhatWasLeft) {
    // A field of tag 30 after the bar's last field: no read asks for it.
    const std::string bar = ryn::objToBin(threeBars()[0]) + std::string("\xF0\x1E\x01", 3);
    algo::KBar read;
    try {
        ryn::binToObjWhole(bar, read);
        FAIL() << "no exception";
    } catch (const sdkzif::TteDecodeException& error) {
        EXPECT_EQ(std::string(error.what()), "stored form not read whole, read " + std::to_string(bar.size() - 3) +
                                                 " of " + std::to_string(bar.size()) +
                                                 " bytes, stepped over 0 fields");
    }
    EXPECT_EQ(read.close, 10.0);  // what was read stays, for a log line at most
}

}  // namespace
}  // namespace kolvex3test::stored_blob_whole_read
