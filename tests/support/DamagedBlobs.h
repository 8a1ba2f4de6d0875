#pragma once
// Stored blobs damaged the ways that a reader with optional reads takes for a shorter record:
// a head whose tag grew so that a field the record knows comes after it out of order, a head that
// became a struct end (the read sees "no more fields"), a head whose tag shrank (the search steps
// over the field), bytes after the last field that do not read as a newer writer's fields (a tag
// not above the record's, a field cut off), a list cut short. No writer makes any of them. Each
// damage turns a sound blob (a bar group's LZ4 block, or a day's encoded quote list) into the
// damaged one, so that one table serves every reader's test; the forms a newer writer makes,
// which every reader reads, are in NewerWriterBlobs.h. A list cut short was refused before the
// whole-read rule too (its read runs past the end); every other damage was read as a shorter
// record.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/TteReader.h"
#include "strategy/store/CompressUtil.h"
#include "support/KBarBlobs.h"

namespace damaged_blobs {

struct Damage {
    const char* name;
    std::function<std::string(const std::string& sound)> apply;
};

// Where a bar group's fields stand in its uncompressed text (the text holds at least one bar).
struct GroupLayout {
    std::size_t listHead;      // the head of the bar list (tag 2)
    std::size_t firstBarData;  // the head of the first entry's bar encoding (tag 1)
    std::size_t firstBar;      // the first byte of the first bar's own encoding
};

inline GroupLayout groupLayout(const std::string& text) {
    sdkzif::TteReader reader(text.data(), text.size());
    GroupLayout layout{};
    std::string symbol;
    int64_t span = 0;
    reader.read(symbol, 0, false);
    reader.read(span, 1, false);
    layout.listHead = reader.getPosition();
    sdkzif::TteHead head;
    int32_t count = 0;
    if (!reader.searchField(2, head)) throw std::runtime_error("no bar list");
    reader.read(count, 0, true);
    if (count < 1 || !reader.searchField(0, head)) throw std::runtime_error("no first entry");
    int64_t timeStamp = 0;
    reader.read(timeStamp, 0, false);
    layout.firstBarData = reader.getPosition();
    std::string bar;
    reader.read(bar, 1, true);
    layout.firstBar = reader.getPosition() - bar.size();
    return layout;
}

inline std::string uncompressed(const std::string& blob) {
    std::string text;
    if (!ryn::CompressUtil::lz4Uncompress(blob.data(), blob.size(), text)) throw std::runtime_error("lz4Uncompress");
    return text;
}

// A damage of the group's uncompressed text, compressed again as a store would keep it.
inline std::function<std::string(const std::string&)> inGroupText(
    const std::function<void(std::string& text, const GroupLayout& layout)>& change) {
    return [change](const std::string& blob) {
        std::string text = uncompressed(blob);
        change(text, groupLayout(text));
        return kbar_blobs::lz4(text);
    };
}

inline std::vector<Damage> groupDamages() {
    return {
        {"the first head with a larger tag",
         inGroupText([](std::string& text, const GroupLayout&) { text[0] = static_cast<char>(0x36); })},
        {"the list head with a smaller tag, stepped over",
         inGroupText([](std::string& text, const GroupLayout& at) { text[at.listHead] = static_cast<char>(0x19); })},
        {"the first bar's first head made a struct end",
         inGroupText([](std::string& text, const GroupLayout& at) { text[at.firstBar] = static_cast<char>(0x0B); })},
        {"a field after the bar list whose tag is not above the group's",
         inGroupText([](std::string& text, const GroupLayout&) { text += static_cast<char>(0x1C); })},
        {"a field after the bar list cut off",
         inGroupText([](std::string& text, const GroupLayout&) { text += std::string("\x56\x05", 2); })},
        {"the bar list cut short",
         inGroupText([](std::string& text, const GroupLayout&) { text.resize(text.size() - 3); })},
    };
}

// Where a day's quote list has its first quote's first field head.
inline std::size_t firstQuoteField(const std::string& bin) {
    sdkzif::TteReader reader(bin.data(), bin.size());
    sdkzif::TteHead head;
    int32_t count = 0;
    if (!reader.searchField(0, head)) throw std::runtime_error("no quote list");
    reader.read(count, 0, true);
    if (count < 1 || !reader.searchField(0, head)) throw std::runtime_error("no first quote");
    return reader.getPosition();
}

inline std::vector<Damage> tickDamages() {
    return {
        {"the list head with a larger tag",
         [](std::string bin) {
             bin[0] = static_cast<char>(0x19);
             return bin;
         }},
        {"the list head cut to a long head's first byte", [](const std::string&) { return std::string("\xF9", 1); }},
        {"the first quote's symbol head with a smaller tag, stepped over",
         [](std::string bin) {
             bin[firstQuoteField(bin)] = static_cast<char>(0x06);
             return bin;
         }},
        {"a field after the quote list whose tag is not above the list's",
         [](std::string bin) {
             bin += static_cast<char>(0x0C);
             return bin;
         }},
        {"the quote list cut short",
         [](std::string bin) {
             bin.resize(bin.size() - 3);
             return bin;
         }},
    };
}

}  // namespace damaged_blobs
