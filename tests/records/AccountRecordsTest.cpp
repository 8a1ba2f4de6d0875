// Account and position records: byte forms and the reset rules of decoding.
#include <gtest/gtest.h>

#include "records/algo/Account.h"
#include "records/algo/OverallPosition.h"
#include "records/algo/SymbolPosition.h"
#include "records/algo/SymbolPositionList.h"
#include "records/testing/FillEveryField.h"
#include "support/RecordBytes.h"

namespace {

using ryn::test::bytesOfHex;
using ryn::test::decodeHex;
using ryn::test::decodeInto;
using ryn::test::encodeHex;

// Each default record encodes to nothing except the fields that are always written; the list
// writes both nested positions, each bracketed and holding the same single byte that a lone
// default position writes.
TEST(AccountRecords, DefaultEncodings) {
    EXPECT_EQ(encodeHex(algo::Account()), "");
    EXPECT_EQ(encodeHex(algo::OverallPosition()), "");
    EXPECT_EQ(encodeHex(algo::SymbolPosition()), "0C");
    EXPECT_EQ(encodeHex(algo::SymbolPositionList()), "0A 0C 0B 1A 0C 0B");
}

TEST(AccountRecords, PositionSideIsAlwaysWrittenAndAccountStateOnlyWhenSet) {
    algo::SymbolPosition position;
    position.positionSide = 1;
    position.posQty = 100.0;
    // The side comes first, then the quantity as the 8-byte double 100.0, 0x4059000000000000.
    EXPECT_EQ(encodeHex(position), "00 01 15 40 59 00 00 00 00 00 00");

    algo::Account account;
    account.state = 2;
    EXPECT_EQ(encodeHex(account), "50 02");
    // Setting the state back to zero drops it again, so zero is treated as unset.
    account.state = 0;
    EXPECT_EQ(encodeHex(account), "");
}

TEST(AccountRecords, TradeDateOfAPositionIsAPlainInteger) {
    algo::SymbolPosition position;
    position.posTradeDate = 20240102;
    // 20240102 is 0x0134D6E6, written as four integer bytes after the always-written side byte.
    EXPECT_EQ(encodeHex(position), "0C F2 11 01 34 D6 E6");
    position.posTradeDate = 7;
    // The input holds only the side, so the absent trade date is reset to zero rather than kept.
    decodeInto(bytesOfHex("0C"), position);
    EXPECT_EQ(position.posTradeDate, 0);
}

TEST(AccountRecords, AbsentSideOfAPositionListKeepsItsContent) {
    algo::SymbolPositionList list;
    list.shortPosition.symbol = "short";
    list.shortPosition.posQty = 3;
    // Only the long side is present in the input; the short side's tag is absent, so the target's
    // short position is left as it was.
    decodeInto(bytesOfHex("0A 00 01 0B"), list);
    EXPECT_EQ(list.longPosition.positionSide, 1);
    EXPECT_EQ(list.shortPosition.symbol, "short");
    EXPECT_EQ(list.shortPosition.posQty, 3.0);
    // A fresh decode of the same bytes gives a default short side, so the kept content comes only
    // from the object decoded into.
    EXPECT_EQ(decodeHex<algo::SymbolPositionList>("0A 00 01 0B").shortPosition,
              algo::SymbolPosition());
}

TEST(AccountRecords, EmptyInputResetsAFilledAccount) {
    algo::Account account;
    // Every field is filled first so that the reset can be seen on all of them.
    fillEveryField(account, 1);
    decodeInto(bytesOfHex(""), account);
    EXPECT_EQ(account, algo::Account());
    algo::OverallPosition position;
    fillEveryField(position, 1);
    decodeInto(bytesOfHex(""), position);
    EXPECT_EQ(position, algo::OverallPosition());
}

}  // namespace
