// Data-field records: compressed answers decoded by the event's record, season values and the
// stored row form.
#include <gtest/gtest.h>

#include "records/algo/CompactFieldRsp.h"
#include "records/algo/DailyFieldReq.h"
#include "records/algo/DailyFieldRsp.h"
#include "records/algo/DailyFieldRspBin.h"
#include "records/algo/FieldFrame.h"
#include "records/algo/SeasonFieldRsp.h"
#include "records/algo/SymbolData.h"
#include "records/algo/SymbolField.h"
#include "records/algo/SymbolFieldBin.h"
#include "records/testing/FillEveryField.h"
#include "strategy/store/CompressUtil.h"
#include "support/RecordBytes.h"

namespace {

using ryn::CompressUtil;
using ryn::test::bytesOfHex;
using ryn::test::decodeHex;
using ryn::test::decodeInto;
using ryn::test::encode;
using ryn::test::encodeHex;

// Encodes the record and packs its bytes with lz4; a failed compression fails the test, but the
// block is still returned.
template <typename Record>
std::string compressed(const Record& record) {
    const std::vector<char> bytes = encode(record);
    std::string block;
    EXPECT_TRUE(CompressUtil::lz4Compress(bytes.data(), bytes.size(), block));
    return block;
}

TEST(DataFieldRecords, RequestFieldsAreWrittenInTagOrder) {
    EXPECT_EQ(encodeHex(algo::DailyFieldReq()), "");
    algo::DailyFieldReq request;
    request.tradeDate = 3;
    request.field = "f";
    request.symbols = {"a", "b"};
    // Fields come out in tag order: the trade date 3, the field "f", then a list of two one-byte
    // strings.
    EXPECT_EQ(encodeHex(request), "00 03 16 01 66 29 00 02 06 01 61 06 01 62");
}

TEST(DataFieldRecords, CompressedDailyAnswerDecodesWhateverItsVersion) {
    algo::DailyFieldRsp answer;
    answer.values["600000.CS"] = 1.5;
    algo::DailyFieldRspBin bin;
    bin.version = "anything";
    // The answer is stored compressed inside the bin's byte field.
    bin.binBuf = compressed(answer);
    const algo::DailyFieldRspBin received = decodeHex<algo::DailyFieldRspBin>(encodeHex(bin));
    algo::DailyFieldRsp decoded;
    // The bin's version string plays no part here: the buffer is uncompressed and decoded straight
    // into the answer record.
    ASSERT_TRUE(CompressUtil::uncompressAndBinToObj(2, received.binBuf, decoded));
    EXPECT_EQ(decoded.values, (std::map<std::string, double>{{"600000.CS", 1.5}}));
    // Without the buffer tag the bin decodes with an empty buffer.
    EXPECT_TRUE(decodeHex<algo::DailyFieldRspBin>("06 01 76").binBuf.empty());
}

TEST(DataFieldRecords, CompactAnswerHoldsCompressedRows) {
    algo::FieldFrame row;
    fillEveryField(row, 2);
    algo::CompactFieldRsp answer;
    // Each symbol maps to a row compressed on its own, and the whole answer is compressed again
    // around those rows.
    answer.frames["600000.CS"] = compressed(row);
    algo::CompactFieldRsp decoded;
    // Decoding takes two steps: first the outer answer, then the row taken from its map.
    ASSERT_TRUE(CompressUtil::uncompressAndBinToObj(2, compressed(answer), decoded));
    algo::FieldFrame decodedRow;
    ASSERT_TRUE(CompressUtil::uncompressAndBinToObj(2, decoded.frames.at("600000.CS"), decodedRow));
    EXPECT_EQ(decodedRow, row);
}

TEST(DataFieldRecords, SeasonValueNearZeroIsLeftOut) {
    algo::SymbolData data;
    // 5e-7 lies within the tolerance of the default 0, so nothing is written and decoding gives
    // exactly 0.
    data.value = 0.0000005;
    EXPECT_EQ(encodeHex(data), "");
    EXPECT_EQ(decodeHex<algo::SymbolData>(encodeHex(data)).value, 0.0);
}

TEST(DataFieldRecords, SeasonAnswerReplacesItsMap) {
    algo::SeasonFieldRsp answer;
    answer.symbolFields["old"] = algo::SymbolField();
    algo::SeasonFieldRsp fresh;
    fresh.symbolFields["new"].updateTime = 9;
    // A present map replaces the old map whole, so the "old" key is gone after decoding.
    decodeInto(encode(fresh), answer);
    EXPECT_EQ(answer, fresh);
}

TEST(DataFieldRecords, StoredRowDataDecodesToItsRecord) {
    algo::SymbolField field;
    fillEveryField(field, 4);
    algo::SymbolFieldBin row;
    row.symbol = "600000.CS";
    row.field = "f";
    const std::vector<char> bytes = encode(field);
    // The field's encoded bytes are stored as the row's data.
    row.data.assign(bytes.begin(), bytes.end());
    row.updateTime = field.updateTime;
    // Decoding the stored data restores the record, and its update time matches the one copied
    // onto the row.
    const algo::SymbolField decoded =
        ryn::test::decode<algo::SymbolField>(std::vector<char>(row.data.begin(), row.data.end()));
    EXPECT_EQ(decoded, field);
    EXPECT_EQ(decoded.updateTime, row.updateTime);
}

}  // namespace
