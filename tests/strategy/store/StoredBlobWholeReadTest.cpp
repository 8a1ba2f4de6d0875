// A stored blob is read whole or not at all: every reader of a bar group (the shared group read,
// the listing's check, the conversion) and of a day's ticks refuses a blob damaged so that
// optional reads would take it for a shorter one, and still reads the sound blob, the forms
// earlier versions stored and the forms a newer writer makes (fields above a record's own).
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
#include "support/NewerWriterBlobs.h"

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

// Every group reader reads the blob as the group of A.CS, span 60, with threeBars().
void expectEveryReaderReadsThreeBars(const std::string& blob) {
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

TEST(StoredBlobWholeRead, ASoundGroupReadsThroughEveryReader) {
    expectEveryReaderReadsThreeBars(kbar_blobs::groupBlob("A.CS", 60, threeBars()));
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

TEST(StoredBlobWholeRead, EveryGroupReaderReadsANewerWritersGroupAsTheSoundOne) {
    const std::string sound = kbar_blobs::groupBlob("A.CS", 60, threeBars());
    for (const newer_writer_blobs::Extension& extension : newer_writer_blobs::groupExtensions()) {
        SCOPED_TRACE(extension.name);
        const std::string blob = extension.apply(sound);
        ASSERT_NE(blob, sound);
        expectEveryReaderReadsThreeBars(blob);
    }
}

// Two changes of one head that were listed among the damages make records a newer writer may
// write, so they read: the bar list's head with tag 3 is a field above the group's own (the group
// then has no list: no bars), and an entry's bar head with tag 2 is a field above the entry's
// own (the entry then has no bar encoding: a default bar, as an empty one gives).
TEST(StoredBlobWholeRead, AHeadMovedAboveTheRecordsOwnTagsReadsAsANewerWritersField) {
    const std::string sound = kbar_blobs::groupBlob("A.CS", 60, threeBars());
    algo::KBarGroup group;
    int code = -1;
    const std::string listAtTag3 = damaged_blobs::inGroupText([](std::string& text, const damaged_blobs::GroupLayout& at) {
        text[at.listHead] = static_cast<char>(0x39);
    })(sound);
    EXPECT_EQ(ryn::KBarGroupCheck::readGroup(listAtTag3, group, code), "");
    EXPECT_TRUE(group.bars.empty());
    EXPECT_EQ(group.symbol, "A.CS");
    EXPECT_EQ(ryn::KBarGroupCheck::blobFault(listAtTag3), "");

    const std::string barAtTag2 = damaged_blobs::inGroupText([](std::string& text, const damaged_blobs::GroupLayout& at) {
        text[at.firstBarData] += static_cast<char>(0x10);
    })(sound);
    EXPECT_EQ(ryn::KBarGroupCheck::readGroup(barAtTag2, group, code), "");
    ASSERT_EQ(group.bars.size(), 3u);
    EXPECT_EQ(group.bars[0], algo::KBar());
    EXPECT_EQ(group.bars[1], threeBars()[1]);
    EXPECT_EQ(ryn::KBarGroupCheck::blobFault(barAtTag2), "");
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

// The quotes of a tick blob through the tick path's reader; -1 when it raises the codec's exception.
long quotesRead(const std::string& bin, std::vector<algo::Quote>& quotes) {
    quotes.clear();
    try {
        ryn::forEachQuoteInBin(bin, [&quotes](const algo::Quote& quote) { quotes.push_back(quote); });
    } catch (const sdkzif::TteDecodeException&) {
        return -1;
    }
    return static_cast<long>(quotes.size());
}

TEST(StoredBlobWholeRead, TheTickReadRefusesAListThatReadsOnlyInPartAndReadsANewerWritersOne) {
    const std::string sound = ryn::objToBin(threeQuotes());
    std::vector<algo::Quote> quotes;
    ASSERT_EQ(quotesRead(sound, quotes), 3);
    EXPECT_EQ(quotes[2].last, 12.5);
    for (const damaged_blobs::Damage& damage : damaged_blobs::tickDamages()) {
        SCOPED_TRACE(damage.name);
        EXPECT_EQ(quotesRead(damage.apply(sound), quotes), -1);
        EXPECT_TRUE(quotes.empty());  // no quote of a list that does not read whole
    }
    for (const newer_writer_blobs::Extension& extension : newer_writer_blobs::tickExtensions()) {
        SCOPED_TRACE(extension.name);
        const std::string bin = extension.apply(sound);
        ASSERT_NE(bin, sound);
        ASSERT_EQ(quotesRead(bin, quotes), 3);
        for (std::size_t index = 0; index < quotes.size(); ++index) {
            EXPECT_EQ(quotes[index].symbol, "A.CS");
            EXPECT_EQ(quotes[index].last, threeQuotes()[index].last);
            EXPECT_EQ(quotes[index].timeStamp, threeQuotes()[index].timeStamp);
        }
    }
}

// An empty blob is a day stored without ticks; an empty list reads as none.
TEST(StoredBlobWholeRead, EmptyTickBlobsHoldNoQuotes) {
    std::vector<algo::Quote> quotes;
    EXPECT_EQ(quotesRead(std::string(), quotes), 0);
    EXPECT_EQ(quotesRead(std::string("\x09\x0C", 2), quotes), 0);
}

TEST(StoredBlobWholeRead, TheWholeReadSaysWhatWasLeft) {
    const std::string sound = ryn::objToBin(threeBars()[0]);
    algo::KBar read;
    // A field of tag 30 after the bar's last field (17): a newer writer's, read past.
    ryn::binToObjWhole(sound + std::string("\xF0\x1E\x01", 3), read);
    EXPECT_EQ(read, threeBars()[0]);
    // A field of tag 3 there: not above the bar's own tags, out of place.
    const std::string bar = sound + std::string("\x30\x01", 2);
    read = algo::KBar();
    try {
        ryn::binToObjWhole(bar, read);
        FAIL() << "no exception";
    } catch (const sdkzif::TteDecodeException& error) {
        EXPECT_EQ(std::string(error.what()), "stored form not read whole, read " + std::to_string(bar.size()) + " of " +
                                                 std::to_string(bar.size()) + " bytes, fields out of place: 1");
    }
    EXPECT_EQ(read.close, 10.0);  // what was read stays, for a log line at most
}

}  // namespace
}  // namespace kolvex3test::stored_blob_whole_read
