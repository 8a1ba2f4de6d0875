// Symbol-field exchange and futures position records.
#include <gtest/gtest.h>

#include "records/algo/DataAddSymbolField.h"
#include "records/algo/DataMeta.h"
#include "records/algo/DataReq.h"
#include "records/algo/FuturePositionRsp.h"
#include "records/algo/FuturePositions.h"
#include "records/testing/FillEveryField.h"
#include "support/RecordBytes.h"

namespace {

using ryn::test::bytesOfHex;
using ryn::test::decodeHex;
using ryn::test::decodeInto;
using ryn::test::encode;
using ryn::test::encodeHex;

TEST(SymbolFieldRecords, DefaultEncodings) {
    // FuturePositions writes a byte even at its defaults, while the other four records write
    // nothing.
    EXPECT_EQ(encodeHex(algo::FuturePositions()), "2C");
    EXPECT_EQ(encodeHex(algo::FuturePositionRsp()), "");
    EXPECT_EQ(encodeHex(algo::DataReq()), "");
    EXPECT_EQ(encodeHex(algo::DataMeta()), "");
    EXPECT_EQ(encodeHex(algo::DataAddSymbolField()), "");
}

TEST(SymbolFieldRecords, FloatTravelsAsFourBytes) {
    algo::DataAddSymbolField field;
    field.floatValue = 0.5f;
    EXPECT_EQ(encodeHex(field), "44 3F 00 00 00");
    // 0.5 is exactly representable as a float, so comparing it for exact equality after decoding
    // is valid.
    EXPECT_EQ(decodeHex<algo::DataAddSymbolField>("44 3F 00 00 00").floatValue, 0.5f);
}

TEST(SymbolFieldRecords, MapsAreKeptWhenAbsentAndReplacedWhenPresent) {
    algo::DataReq request;
    request.items["kept"] = 1;
    // An absent map leaves the entries the record already held.
    decodeInto(bytesOfHex(""), request);
    EXPECT_EQ(request.items.at("kept"), 1);
    algo::DataReq other;
    other.items["new"] = 2;
    decodeInto(encode(other), request);
    // A map that is present replaces the old one completely: the "kept" entry is gone and the
    // request equals `other`.
    EXPECT_EQ(request, other);

    algo::DataMeta meta;
    meta.textA = "a";
    meta.textB = "b";
    meta.textC = "c";
    decodeInto(bytesOfHex(""), meta);
    // Unlike maps, absent strings are reset to empty.
    EXPECT_EQ(meta.textA + meta.textB + meta.textC, "");
}

TEST(SymbolFieldRecords, RankingsSurviveInOrder) {
    algo::FuturePositionRsp response;
    response.date = 20240102;
    // This builds two ranking lists with three ranked entries each, including negative
    // differences.
    for (int32_t list = 0; list < 2; ++list) {
        algo::FuturePositions positions;
        positions.symbol = "rb.CF";
        positions.rankType = list;
        for (int32_t rank = 1; rank <= 3; ++rank) {
            algo::FuturePosition position;
            position.name = "member" + std::to_string(rank);
            position.rank = rank;
            position.volume = 1000 * rank;
            position.volumeDiff = -rank;
            positions.positions.push_back(position);
        }
        response.rankings.push_back(positions);
    }
    // The round trip goes through the hex text, and the whole response must compare equal,
    // including the order of the lists.
    EXPECT_EQ(decodeHex<algo::FuturePositionRsp>(encodeHex(response)), response);
}

}  // namespace
