// MD5 against RFC 1321's test suite, block boundaries and the hex text form.
#include "util/Md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each known input is hashed through the std::string overload and compared with its lowercase hex
// digest, and the input is printed on failure.
TEST(Md5, Rfc1321TestSuite) {
    struct Case {
        const char* input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) EXPECT_EQ(sdkzif::md5Hex(std::string(c.input)), c.digest) << c.input;
}

TEST(Md5, PaddingAcrossBlockBoundaries) {
    // 55 bytes fit one block with their padding; 56 and 64 spill into a second.
    EXPECT_EQ(sdkzif::md5Hex(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    // 56 bytes plus the 0x80 marker and 8 length bytes make 65, one more than a 64-byte block
    // holds. 64 bytes fill the first block alone, so all their padding goes in a second.
    EXPECT_EQ(sdkzif::md5Hex(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    EXPECT_EQ(sdkzif::md5Hex(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
    // 1000 bytes are 15 full blocks and 40 bytes, whose padding still fits in the last block.
    EXPECT_EQ(sdkzif::md5Hex(std::string(1000, 'a')), "cabe45dcc9ae5b66ba86600cca6b8ba8");
}

TEST(Md5, DigestBytesAndHexText) {
    // The raw digest of "abc" is 16 bytes whose first and last match the hex text 90…72 above.
    const std::vector<unsigned char> digest = sdkzif::md5Digest("abc", 3);
    ASSERT_EQ(digest.size(), 16u);
    EXPECT_EQ(digest[0], 0x90);
    EXPECT_EQ(digest[15], 0x72);
    const unsigned char bytes[] = {0x0a, 0xff};
    // The separator follows every byte, the last included, and a zero length or a null pointer
    // gives empty text.
    EXPECT_EQ(sdkzif::bytesToHex(bytes, 2, ":"), "0a:ff:");
    EXPECT_EQ(sdkzif::bytesToHex(bytes, 0, ":"), "");
    EXPECT_EQ(sdkzif::bytesToHex(nullptr, 2, ":"), "");
    // A null pointer with length 0 hashes as the empty input.
    EXPECT_EQ(sdkzif::md5Hex(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
