/*
 * Tests Buffer's Deflate and Inflate against zlib's own one-shot compress2 and uncompress, so a
 * fault in the buffer code cannot cancel itself out by sitting on both sides of a round trip.
 * Streams made by Deflate are unpacked with uncompress. Streams made with compress2 or a
 * hand-driven z_stream are fed to Inflate. Together the tests cover the readable region, the
 * fields of the result, empty input, null allocators, damaged or dictionary streams and the output
 * size limit.
 */
#include <quennic/util/buffer.h>

#include <cstdint>
#include <string>

#include <zlib.h>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>
#include <quennic/util/default_allocator.h>

#include "test_support.h"

namespace {

using namespace orsolo_test;
using quennic::testing::RaisesFormatError;
using quennic::testing::RaisesInvalidParameter;
using quennic::util::BigEndian;
using quennic::util::Buffer;
using quennic::util::DefaultAllocator;
using quennic::util::LittleEndian;

// One shared allocator for tests that do not count allocations; results' GetAllocator is compared
// against this very pointer.
DefaultAllocator* const Default = &DefaultAllocator::Instance();

ByteVector SampleText() {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        // i * 7919 % 1000 scrambles the numbers (i = 1 gives 919, i = 2 gives 838), so the text
        // repeats enough to compress well without being a single run.
        text += "peer packet " + std::to_string(i * 7919 % 1000) + "; ";
    }
    return Text(text);
}

// zlib's one-shot codec: a separate road through the library.
ByteVector Uncompressed(const ByteVector& stream, std::size_t expectedSize) {
    // The byte beyond the expected size lets a result exactly one byte too long come back and fail
    // the later equality check instead of stopping uncompress; it also keeps the buffer non-empty
    // when expectedSize is 0.
    ByteVector out(expectedSize + 1);
    // length goes in as the room in out and comes back as the number of bytes written, which is
    // why out is resized afterwards.
    uLongf length = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &length, stream.data(), static_cast<uLong>(stream.size())),
              Z_OK);
    out.resize(length);
    return out;
}

ByteVector Compressed(const ByteVector& bytes, int level = 9) {
    // compressBound is zlib's worst-case output size for this input, so compress2 cannot run out
    // of room.
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    ByteVector out(length);
    EXPECT_EQ(compress2(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()), level),
              Z_OK);
    out.resize(length);
    return out;
}

TEST(Deflate, ReadableRegion_BecomesALevelNineZlibStream) {
    const ByteVector text = SampleText();
    auto source = BufferHolding(text, LittleEndian);
    std::uint8_t skipped[3];
    // Reading three bytes moves the read offset, so Deflate must take only the remaining bytes,
    // which the comparison below checks against the text minus its first three.
    source->Read(skipped, 3);
    CountingAllocator allocator;
    auto packed = source->Deflate(&allocator);
    EXPECT_EQ(packed->GetEndianness(), LittleEndian);
    EXPECT_EQ(packed->GetAllocator(), &allocator);
    EXPECT_EQ(packed->GetReadOffset(), 0u);
    EXPECT_EQ(packed->GetWriteOffset(), packed->GetLength());
    const ByteVector stream = Readable(*packed);
    ASSERT_GE(stream.size(), 2u);
    // Both header bytes are checked because zlib's second byte changes with the level, so this
    // pins Deflate to level 9.
    EXPECT_EQ(stream[0], 0x78);
    EXPECT_EQ(stream[1], 0xDA) << "the header names the best-compression level";
    EXPECT_EQ(Uncompressed(stream, text.size()), ByteVector(text.begin() + 3, text.end()));
    EXPECT_EQ(source->GetReadOffset(), 3u) << "the source is not changed";
}

TEST(Inflate, RoundTrip_GivesTheOriginalBytes) {
    // A compressible text, a single byte and a long run of one value cover ordinary, tiny and
    // highly repetitive input.
    for (const ByteVector& original : {SampleText(), FromHex("00"), ByteVector(100000, 0x5A)}) {
        auto packed = BufferHolding(original, BigEndian)->Deflate(Default);
        auto unpacked = packed->Inflate(Default);
        EXPECT_EQ(Readable(*unpacked), original);
        EXPECT_EQ(unpacked->GetEndianness(), BigEndian);
    }
}

TEST(DeflateAndInflate, NothingReadable_GiveAnEmptyLittleEndianBufferOnTheDefaultAllocator) {
    CountingAllocator allocator;
    auto source = std::make_unique<Buffer>(BigEndian, 8, 5, 5, Default);
    const std::unique_ptr<Buffer> results[] = {source->Deflate(&allocator),
                                               source->Inflate(&allocator)};
    // With nothing to process, both methods return a length-0 buffer with no data that takes
    // neither the source's big-endian order nor the allocator passed in.
    for (const auto& result : results) {
        EXPECT_EQ(result->GetEndianness(), LittleEndian);
        EXPECT_EQ(result->GetLength(), 0u);
        EXPECT_EQ(result->GetData(), nullptr);
        EXPECT_EQ(result->GetAllocator(), Default);
    }
    // Zero allocations shows the counting allocator was never used for the empty results.
    EXPECT_EQ(allocator.allocations, 0);
    // A null allocator still raises even though nothing would be allocated.
    EXPECT_TRUE(RaisesInvalidParameter([&] { source->Deflate(nullptr); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { source->Inflate(nullptr); }));
}

TEST(Inflate, DamagedStreams_Raise) {
    const ByteVector stream = Compressed(SampleText());
    // Cutting the stream in half and dropping only its last byte both end the input early, and
    // Inflate reports each with the same truncation message.
    const ByteVector truncated(stream.begin(), stream.begin() + stream.size() / 2);
    EXPECT_TRUE(RaisesFormatError([&] { BufferHolding(truncated, BigEndian)->Inflate(Default); },
                                  "Compressed data is truncated."));
    const ByteVector withoutChecksum(stream.begin(), stream.end() - 1);
    EXPECT_TRUE(
        RaisesFormatError([&] { BufferHolding(withoutChecksum, BigEndian)->Inflate(Default); },
                          "Compressed data is truncated."));
    ByteVector badHeader = stream;
    // Changing the first byte breaks zlib's header check, under which the two header bytes read as
    // one 16-bit number must be a multiple of 31.
    badHeader[0] = 0x79;
    EXPECT_TRUE(RaisesFormatError([&] { BufferHolding(badHeader, BigEndian)->Inflate(Default); },
                                  "incorrect header check"));
    ByteVector badChecksum = stream;
    // Flipping the last byte spoils the Adler-32 trailer while the compressed data still expands,
    // so the failure comes from the data check.
    badChecksum.back() ^= 0xFF;
    EXPECT_TRUE(RaisesFormatError([&] { BufferHolding(badChecksum, BigEndian)->Inflate(Default); },
                                  "incorrect data check"));
}

TEST(Inflate, StreamWithAPresetDictionary_Raises) {
    // compress2 cannot set a dictionary, so the stream is driven by hand; deflateSetDictionary has
    // to follow deflateInit and come before the first deflate call.
    z_stream stream{};
    ASSERT_EQ(deflateInit(&stream, 9), Z_OK);
    const ByteVector dictionary = Text("dictionary");
    ASSERT_EQ(deflateSetDictionary(&stream, dictionary.data(), dictionary.size()), Z_OK);
    ByteVector input = Text("dictionary dictionary"), out(128);
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH with 128 bytes of room completes this short input in one call, after which
    // total_out holds the stream's length.
    ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    EXPECT_TRUE(RaisesFormatError([&] { BufferHolding(out, BigEndian)->Inflate(Default); },
                                  "Compressed data needs a preset dictionary."));
}

TEST(Inflate, Bomb_StopsAtTheLimit) {
    const std::size_t limit = Buffer::MaxInflatedSize;
    EXPECT_EQ(limit, 16u * 1024 * 1024);
    // A run of zeros exactly as long as the limit is accepted, so the limit is inclusive.
    const ByteVector atLimit = Compressed(ByteVector(limit, 0));
    EXPECT_EQ(BufferHolding(atLimit, BigEndian)->Inflate(Default)->GetLength(), limit);
    const ByteVector bomb = Compressed(ByteVector(limit + 1, 0));
    // One more zero still compresses to under 20000 bytes, so the refusal depends on the size of
    // the output, not of the input.
    EXPECT_LT(bomb.size(), 20000u);
    EXPECT_TRUE(RaisesFormatError([&] { BufferHolding(bomb, BigEndian)->Inflate(Default); },
                                  "Decompressed data exceeds 16777216 bytes."));
}

}  // namespace
