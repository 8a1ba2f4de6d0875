/*
 * Checks the codec's error and base types. The exception classes derive from std::runtime_error
 * through TteException and TteDecodeException, and a copied decode exception keeps its text.
 * formatTteMessage cuts text at its length limit, and TteStructBase starts at precision 255 and
 * copies it.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "codec/TteException.h"
#include "codec/TteStructBase.h"

using namespace sdkzif;

TEST(TteException, FamilyDerivesFromRuntimeErrorAndCarriesItsText)
{
    static_assert(std::is_base_of<std::runtime_error, TteException>::value, "root");
    static_assert(std::is_base_of<TteException, TteDecodeException>::value, "decode");
    static_assert(std::is_base_of<TteDecodeException, TteDecodeMismatch>::value, "mismatch");
    static_assert(std::is_base_of<TteDecodeException, TteDecodeRequireNotExist>::value, "absent");
    static_assert(std::is_base_of<TteDecodeException, TteDecodeInvalidValue>::value, "size");
    // The exception is thrown as the mismatch type but caught and copied as its base, and the
    // message must survive that slicing copy.
    try
    {
        throw TteDecodeMismatch("read 'Int32' type mismatch, tag: 1, get type: 3.");
    }
    catch (const TteDecodeException& failure)
    {
        const TteDecodeException copy = failure;
        EXPECT_STREQ(copy.what(), "read 'Int32' type mismatch, tag: 1, get type: 3.");
    }
}

TEST(TteException, MessagesAreCutAtTheirLimit)
{
    const std::string longText(200, 'x');
    // The short limit keeps 63 characters and the long one 127, the uncut limit keeps all 200, and
    // a text under the limit is formatted whole.
    EXPECT_EQ(formatTteMessage(kTteShortMessageLength, "%s", longText.c_str()), longText.substr(0, 63));
    EXPECT_EQ(formatTteMessage(kTteLongMessageLength, "%s", longText.c_str()), longText.substr(0, 127));
    EXPECT_EQ(formatTteMessage(kTteUncutMessageLength, "%s", longText.c_str()), longText);
    EXPECT_EQ(formatTteMessage(kTteShortMessageLength, "buffer overflow when peekBuf, over %u.", 7u),
              "buffer overflow when peekBuf, over 7.");
}

TEST(TteStructBase, StartsWithoutPrecisionAndCopiesIt)
{
    TteStructBase record;
    EXPECT_EQ(record.getClassName(), "zif::TteStructBase");
    // 255 is the starting precision, the value the test name treats as having no precision.
    EXPECT_EQ(record.precision, 255);
    record.precision = 3;
    TteStructBase copy(record);
    EXPECT_EQ(copy.precision, 3);
    TteStructBase assigned;
    assigned = record;
    EXPECT_EQ(assigned.precision, 3);
}
