// Order and instruction records: byte forms, required and always-written fields.
#include <gtest/gtest.h>

#include "codec/TteException.h"
#include "records/algo/BaseOrder.h"
#include "records/algo/Execution.h"
#include "records/algo/ExternalOrderExecutionReport.h"
#include "records/algo/ExternalOrderStatusUpdate.h"
#include "records/algo/Order.h"
#include "records/algo/OrderCancelInstruction.h"
#include "records/algo/OrderUpdate.h"
#include "records/algo/PositionInstruction.h"
#include "records/algo/PositionPercentInstruction.h"
#include "support/RecordBytes.h"

namespace {

using ryn::test::bytesOfHex;
using ryn::test::decodeHex;
using ryn::test::decodeInto;
using ryn::test::encodeHex;

TEST(OrderRecords, DefaultEncodings) {
    // At defaults the base order writes an empty string at tag 1 and zeros at tags 2, 3 and 4.
    EXPECT_EQ(encodeHex(algo::BaseOrder()), "16 00 2C 3C 4C");
    EXPECT_EQ(encodeHex(algo::Execution()), "1A 16 00 2C 3C 4C 0B");
    EXPECT_EQ(encodeHex(algo::Order()), "1A 16 00 2C 3C 4C 0B 2C 3C 6C");
    // The update nests an order and an execution, and each of those nests a base order, so the
    // base order's bytes appear twice.
    EXPECT_EQ(encodeHex(algo::OrderUpdate()),
              "1C 2A 1A 16 00 2C 3C 4C 0B 2C 3C 6C 0B 3C 4A 1A 16 00 2C 3C 4C 0B 0B");
    EXPECT_EQ(encodeHex(algo::PositionInstruction()),
              "16 00 2C 3C 45 00 00 00 00 00 00 00 00 9C");
    EXPECT_EQ(encodeHex(algo::PositionPercentInstruction()), "3C 6C");
    EXPECT_EQ(encodeHex(algo::OrderCancelInstruction()), "0C 2C");
    EXPECT_EQ(encodeHex(algo::ExternalOrderExecutionReport()),
              "16 00 2C 3C 4C FC 11 FC 12 FC 15");
    EXPECT_EQ(encodeHex(algo::ExternalOrderStatusUpdate()),
              "16 00 2C 3C 4C FC 11 FC 12 FC 15 FC 17");
}

TEST(OrderRecords, MissingRequiredFieldsFailWithTheTag) {
    try {
        // The base order lacks tag 1, and the exception text names that tag.
        decodeHex<algo::BaseOrder>("2C 3C 4C");
        FAIL() << "no exception";
    } catch (const sdkzif::TteDecodeRequireNotExist& failure) {
        EXPECT_EQ(std::string(failure.what()), "require field not exist, tag: 1");
    }
    // This instruction lacks its tag 4.
    EXPECT_THROW(decodeHex<algo::PositionInstruction>("16 00 2C 3C 9C"),
                 sdkzif::TteDecodeRequireNotExist);
    // Here the missing required fields sit inside the nested base order, and decoding still
    // throws.
    EXPECT_THROW(decodeHex<algo::OrderUpdate>("1C 2A 1A 16 00 2C 0B 0B"),
                 sdkzif::TteDecodeRequireNotExist);
    // This input stops after tag 2, so the later required fields are missing.
    EXPECT_THROW(decodeHex<algo::ExternalOrderStatusUpdate>("16 00 2C"),
                 sdkzif::TteDecodeRequireNotExist);
}

TEST(OrderRecords, OptionalEnumerationAndNestedFields) {
    algo::PositionInstruction instruction;
    instruction.mode = 5;
    // The absent mode is reset to 0.
    decodeInto(bytesOfHex("16 00 2C 3C 4C"), instruction);
    EXPECT_EQ(instruction.mode, 0);
    instruction.mode = 2;
    // A non-zero mode adds "A0 02" at the end: tag 10 with the value 2.
    EXPECT_EQ(encodeHex(instruction), "16 00 2C 3C 45 00 00 00 00 00 00 00 00 9C A0 02");

    // Without tag 4 an order update keeps its execution; hasExecution comes from tag 3.
    algo::OrderUpdate update;
    update.execution.orderId = "kept";
    // Tag 4 is absent, so the execution keeps its order id, while "30 01" sets hasExecution.
    decodeInto(bytesOfHex("1C 2A 1A 16 00 2C 0B 0B 30 01"), update);
    EXPECT_TRUE(update.hasExecution);
    EXPECT_EQ(update.execution.orderId, "kept");
}

TEST(OrderRecords, InstructionKeepsPlainDoubles) {
    algo::PositionInstruction instruction;
    instruction.symbol = "a";
    instruction.kind = 1;
    instruction.side = 1;
    instruction.qty = 100;
    // A locally built instruction writes 100 as the plain double 0x4059000000000000.
    EXPECT_EQ(encodeHex(instruction), "16 01 61 20 01 30 01 45 40 59 00 00 00 00 00 00 9C");
}

}  // namespace
