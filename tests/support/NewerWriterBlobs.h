#pragma once
// Stored blobs as a newer writer makes them: a record carries one more field, with a tag above
// the record's own, at one level of the blob (a bar, a group's entry, the group; a quote, the
// quote list's level). Every reader reads such a blob as the sound one it extends: the known
// fields intact, the newer field read past. Each form turns a sound blob (a bar group's LZ4
// block, or a day's encoded quote list) into the extended one, beside the damaged forms of
// DamagedBlobs.h, so that one table serves every reader's test.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codec/TteStructBase.h"
#include "codec/TteType.h"
#include "codec/TteWriter.h"
#include "records/algo/KBarGroupBin.h"
#include "records/algo/Quote.h"
#include "strategy/store/BinToObj.h"
#include "strategy/store/QuoteListBin.h"
#include "support/DamagedBlobs.h"
#include "support/KBarBlobs.h"

namespace newer_writer_blobs {

struct Extension {
    const char* name;
    std::function<std::string(const std::string& sound)> apply;
};

// The value of every newer field: an int that takes the 4-byte form.
constexpr int32_t kNewerValue = 70000;

// A record written with one more int field at `tag` after its own fields.
template <typename Record>
struct WithNewerField : sdkzif::TteStructBase {
    WithNewerField(const Record& record, uint8_t tag) : record(&record), tag(tag) {}
    const Record* record;
    uint8_t tag;

    std::string getClassName() const override { return record->getClassName(); }
    void writeTo(sdkzif::TteWriter& writer) const {
        record->writeTo(writer);
        writer.write(kNewerValue, tag);
    }
};

inline std::string bytesOf(const sdkzif::TteWriter& writer) { return std::string(writer.getBuffer(), writer.getLength()); }

// Where a group's newer field stands.
enum class GroupLevel { bar, entry, group };

// The group of the blob written again, with the newer field at the level: each bar with an int
// at tag 18 (its last field is 17), each entry with one at tag 2, or the group with one at tag 3.
inline std::string groupWithNewerField(const std::string& blob, GroupLevel level) {
    algo::KBarGroupBin groupBin;
    ryn::binToObj(damaged_blobs::uncompressed(blob), groupBin);
    std::vector<algo::TimeStampKBar> entries = groupBin.data;
    if (level == GroupLevel::bar) {
        for (algo::TimeStampKBar& entry : entries) {
            algo::KBar bar;
            ryn::binToObj(entry.binData, bar);
            sdkzif::TteWriter writer;
            WithNewerField<algo::KBar>(bar, 18).writeTo(writer);
            entry.binData = bytesOf(writer);
        }
    }
    sdkzif::TteWriter writer;
    writer.write(groupBin.symbol, 0);
    writer.write(groupBin.timsSpan, 1);
    if (level == GroupLevel::entry) {
        std::vector<WithNewerField<algo::TimeStampKBar>> extended;
        for (const algo::TimeStampKBar& entry : entries) extended.emplace_back(entry, 2);
        writer.write(extended, 2);
    } else {
        writer.write(entries, 2);
    }
    if (level == GroupLevel::group) writer.write(kNewerValue, 3);
    return kbar_blobs::lz4(bytesOf(writer));
}

inline std::vector<Extension> groupExtensions() {
    return {
        {"each bar with an int at tag 18",
         [](const std::string& blob) { return groupWithNewerField(blob, GroupLevel::bar); }},
        {"each entry with an int at tag 2",
         [](const std::string& blob) { return groupWithNewerField(blob, GroupLevel::entry); }},
        {"the group with an int at tag 3",
         [](const std::string& blob) { return groupWithNewerField(blob, GroupLevel::group); }},
        // Listed among the damages before fields above a record's own were read past: the byte
        // 5C is a zero at tag 5, above the group's last tag 2.
        {"the group with a zero at tag 5 after the bar list", damaged_blobs::inGroupText([](std::string& text,
                                                                                            const damaged_blobs::GroupLayout&) {
             text += static_cast<char>(0x5C);
         })},
    };
}

inline std::vector<algo::Quote> quotesOf(const std::string& bin) {
    std::vector<algo::Quote> quotes;
    ryn::forEachQuoteInBin(bin, [&quotes](algo::Quote quote) { quotes.push_back(std::move(quote)); });
    return quotes;
}

inline std::vector<Extension> tickExtensions() {
    return {
        {"each quote with an int at tag 30",
         [](const std::string& bin) {
             const std::vector<algo::Quote> quotes = quotesOf(bin);
             std::vector<WithNewerField<algo::Quote>> extended;
             for (const algo::Quote& quote : quotes) extended.emplace_back(quote, 30);
             sdkzif::TteWriter writer;
             writer.write(extended, 0);
             return bytesOf(writer);
         }},
        {"an int at tag 1 after the quote list",
         [](const std::string& bin) {
             sdkzif::TteWriter writer;
             writer.write(kNewerValue, 1);
             return bin + bytesOf(writer);
         }},
        // Listed among the damages before fields above a record's own were read past: the byte
        // 5C is a zero at tag 5, above the list's tag 0.
        {"a zero at tag 5 after the quote list", [](const std::string& bin) { return bin + static_cast<char>(0x5C); }},
    };
}

}  // namespace newer_writer_blobs
