// LZ4 blobs: round trips, size limits, the capacity sequence of decompression and its log lines,
// and a cross-check that the blobs are plain LZ4 blocks (read and written by python3-lz4).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "records/algo/DailyFieldRsp.h"
#include "strategy/store/CompressUtil.h"
#include "support/RecordBytes.h"
#include "support/ScratchDirectory.h"

namespace {

using ryn::CompressUtil;

// Lines that the logger printed while `steps` ran and that hold `text`.
template <typename Steps>
int32_t logLinesWith(const std::string& text, Steps steps) {
    // Counts occurrences in everything printed to stdout while steps ran; each search resumes one
    // character after the last hit.
    testing::internal::CaptureStdout();
    steps();
    const std::string output = testing::internal::GetCapturedStdout();
    int32_t count = 0;
    for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) {
        ++count;
    }
    return count;
}

// EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions returning
// void; a failed compression is still recorded.
std::string compress(const std::string& text) {
    std::string block;
    EXPECT_TRUE(CompressUtil::lz4Compress(text.data(), text.size(), block));
    return block;
}

TEST(CompressUtil, RoundTripsTextWithZeroBytes) {
    std::string text;
    // Bytes 0 to 6 repeating: compressible, and full of zero bytes that a C-string path would cut
    // short.
    for (int32_t index = 0; index < 5000; ++index) text += static_cast<char>(index % 7);
    const std::string block = compress(text);
    EXPECT_LT(block.size(), text.size());
    // out starts with text to show that the result replaces it rather than being appended.
    std::string out = "previous";
    ASSERT_TRUE(CompressUtil::lz4Uncompress(block.data(), block.size(), out));
    EXPECT_EQ(out, text);
}

TEST(CompressUtil, IncompressibleInputNeverOverrunsTheBuffer) {
    // 600000 bytes from a linear congruential generator, taking the top byte of each state, do not
    // compress. The block is therefore larger than the text, and decompression must still find
    // room for it.
    std::string noise(600000, '\0');
    uint32_t state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    const std::string block = compress(noise);
    std::string out;
    ASSERT_TRUE(CompressUtil::lz4Uncompress(block.data(), block.size(), out));
    EXPECT_EQ(out, noise);
}

TEST(CompressUtil, EmptySourceGivesABlockThatDoesNotUncompress) {
    const std::string block = compress("");
    // An empty source gives a one-byte block holding only a zero token.
    EXPECT_EQ(block, std::string(1, '\0'));
    std::string out = "untouched";
    // Every capacity tried fails and logs one line, five in all, and out keeps its text.
    EXPECT_EQ(logLinesWith("uncompress failed! try big compress rate.", [&] {
                  EXPECT_FALSE(CompressUtil::lz4Uncompress(block.data(), block.size(), out));
              }),
              5);
    EXPECT_EQ(out, "untouched");
}

TEST(CompressUtil, SizeLimitOfCompression) {
    std::string out = "untouched";
    // kMaxBlobSize bytes is the largest source accepted; one byte more is refused with a single
    // log line, and out is left unchanged.
    const std::string largest(CompressUtil::kMaxBlobSize, 'a');
    EXPECT_TRUE(CompressUtil::lz4Compress(largest.data(), largest.size(), out));
    out = "untouched";
    EXPECT_EQ(logLinesWith(" buffer too big ", [&] {
                  EXPECT_FALSE(CompressUtil::lz4Compress(largest.data(), largest.size() + 1, out));
              }),
              1);
    EXPECT_EQ(out, "untouched");
}

TEST(CompressUtil, FirstCapacities) {
    // Blocks under 2048 bytes get 16 times their size (10 gives 160, 2047 gives 32752) and larger
    // ones 8 times (2048 gives 16384). The result is capped at kMaxBlobSize, even for UINT64_MAX,
    // where the product would overflow.
    EXPECT_EQ(CompressUtil::firstUncompressCapacity(10), 160u);
    EXPECT_EQ(CompressUtil::firstUncompressCapacity(2047), 32752u);
    EXPECT_EQ(CompressUtil::firstUncompressCapacity(2048), 16384u);
    EXPECT_EQ(CompressUtil::firstUncompressCapacity(CompressUtil::kMaxBlobSize / 8 + 1),
              CompressUtil::kMaxBlobSize);
    EXPECT_EQ(CompressUtil::firstUncompressCapacity(UINT64_MAX), CompressUtil::kMaxBlobSize);
}

TEST(CompressUtil, CapacityDoublesUntilTheContentFits) {
    // 2500 bytes of one letter compress to a 20-byte block: capacities 320, 640, 1280, 2560.
    const std::string text(2500, 'a');
    const std::string block = compress(text);
    ASSERT_EQ(block.size(), 20u);
    std::string out;
    // The capacities 320, 640 and 1280 fail and log; the fourth, 2560, holds the 2500 bytes.
    EXPECT_EQ(logLinesWith("uncompress failed! try big compress rate.", [&] {
                  EXPECT_TRUE(CompressUtil::lz4Uncompress(block.data(), block.size(), out));
              }),
              3);
    EXPECT_EQ(out, text);
    // With capacity 0 a single call behaves as the whole sequence.
    out.clear();
    // A non-zero capacity is tried just once: 2499 is one byte short of the content and fails,
    // while 2500 fits exactly.
    EXPECT_TRUE(CompressUtil::lz4UncompressCall(block.data(), block.size(), out, 0));
    EXPECT_EQ(out, text);
    EXPECT_FALSE(CompressUtil::lz4UncompressCall(block.data(), block.size(), out, 2499));
    EXPECT_TRUE(CompressUtil::lz4UncompressCall(block.data(), block.size(), out, 2500));
}

TEST(CompressUtil, CappedFirstCapacityIsTriedOnce) {
    // At this size the first capacity is already the cap, so there is nothing larger to double to:
    // one try and one log line.
    const std::string garbage(CompressUtil::kMaxBlobSize / 8 + 1, '\xF0');
    std::string out;
    EXPECT_EQ(logLinesWith("uncompress failed! try big compress rate.", [&] {
                  EXPECT_FALSE(CompressUtil::lz4Uncompress(garbage.data(), garbage.size(), out));
              }),
              1);
}

TEST(CompressUtil, UncompressAndDecode) {
    algo::DailyFieldRsp answer;
    answer.values["a"] = 2.5;
    const std::vector<char> bytes = ryn::test::encode(answer);
    const std::string block = compress(std::string(bytes.begin(), bytes.end()));
    algo::DailyFieldRsp decoded;
    decoded.field = "untouched";
    // With 3 as the first argument the valid block is not decoded, and with garbage bytes the
    // uncompress fails; in both cases decoded keeps its earlier value.
    EXPECT_FALSE(CompressUtil::uncompressAndBinToObj(3, block, decoded));
    EXPECT_EQ(decoded.field, "untouched");
    EXPECT_FALSE(CompressUtil::uncompressAndBinToObj(2, std::string("\xF0\xF0\xF0", 3), decoded));
    EXPECT_EQ(decoded.field, "untouched");
    ASSERT_TRUE(CompressUtil::uncompressAndBinToObj(2, block, decoded));
    EXPECT_EQ(decoded, answer);
}

// --- cross-check with python3-lz4's block functions ------------------------------------------

std::string readFile(const std::string& path) {
    // Reads the whole file as bytes; a missing file yields an empty string.
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // Python reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool pythonLz4Available() {
    // Exit status is 0 only if /usr/bin/python3 exists and can import lz4.block; all output is
    // discarded.
    return std::system("/usr/bin/python3 -c 'import lz4.block' >/dev/null 2>&1") == 0;
}

TEST(CompressUtil, BlobsArePlainLz4Blocks) {
    if (!pythonLz4Available()) GTEST_SKIP() << "python3-lz4 is not installed";
    // A folder of its own: the binary also runs whole beside its single cases, and other
    // checkouts run the same test at the same time.
    const kolvex3test::ScratchDirectory scratch("lz4-blocks");
    const std::string folder = scratch.path();
    const std::string ours = folder + "/kolvex3_lz4_ours.bin";
    const std::string theirs = folder + "/kolvex3_lz4_theirs.bin";
    const std::string plain = folder + "/kolvex3_lz4_plain.bin";
    std::string text;
    // At least 100000 bytes of short repeating words, so both compressors produce real matches.
    for (int32_t index = 0; index < 20000; ++index) text += "bar " + std::to_string(index % 97);
    writeFile(ours, compress(text));
    writeFile(plain, text);
    // Python reads our block (telling it the size) and writes its own block of the same text.
    const std::string command =
        "/usr/bin/python3 -c \"import lz4.block as b, sys; "
        "ours = open(sys.argv[1], 'rb').read(); plain = open(sys.argv[3], 'rb').read(); "
        "assert b.decompress(ours, uncompressed_size=len(plain)) == plain; "
        "open(sys.argv[2], 'wb').write(b.compress(plain, store_size=False))\" " +
        ours + " " + theirs + " " + plain;
    // Our block carries no size header, so Python is given the plain length, and store_size=False
    // keeps Python's block headerless as well. A failed assert or an unreadable file gives a
    // non-zero exit.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string block = readFile(theirs);
    std::string out;
    // Python's headerless block goes through the same capacity sequence as our own blocks.
    ASSERT_TRUE(CompressUtil::lz4Uncompress(block.data(), block.size(), out));
    EXPECT_EQ(out, text);
}

}  // namespace
