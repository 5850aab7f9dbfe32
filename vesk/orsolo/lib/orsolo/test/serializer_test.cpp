/*
 * Fixes the byte layouts written by the Serializer stream operators. Fixed-width integers follow
 * the buffer's byte order, strings are a SizeT length followed by raw bytes, and GUIDs are their
 * 16 stored bytes. The variable-length SizeT is tested on its own. Empty makes a fresh Buffer of a
 * chosen capacity, and Encoded writes one value into it and returns the readable bytes. Short
 * reads and writes raise format errors whose text names the call and the requested count. Stream,
 * a source that cannot report its total, checks that a huge announced string length is read in
 * bounded chunks.
 */
#include <quennic/util/serializer.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>
#include <quennic/util/buffer.h>
#include <quennic/util/default_allocator.h>

#include "test_support.h"

namespace {

using namespace orsolo_test;
using quennic::testing::RaisesFormatError;
using quennic::util::BigEndian;
using quennic::util::Buffer;
using quennic::util::LittleEndian;
using quennic::util::SizeT;

// Capacity limits how much can be written; the short-write test uses capacities of 1, 3 and 15 to
// force failures.
std::unique_ptr<Buffer> Empty(std::uint32_t endianness, std::size_t capacity = 64) {
    return std::make_unique<Buffer>(endianness, capacity, 0, 0,
                                    &quennic::util::DefaultAllocator::Instance());
}

template <class T>
ByteVector Encoded(const T& value, std::uint32_t endianness) {
    auto buffer = Empty(endianness);
    *buffer << value;
    return Readable(*buffer);
}

TEST(SizeT, Encoding_MatchesTheWireTable) {
    const struct {
        std::uint64_t value;
        const char* bytes;
    } table[] = {
        {0, "01"},
        {15, "1F"},
        {16, "21"},
        {127, "FF"},
        {128, "02 02"},
        {16383, "FE FF"},
        {16384, "04 00 02"},
        {(1ull << 21) - 1, "FC FF FF"},
        {1ull << 21, "08 00 00 02"},
        {(1ull << 28) - 1, "F8 FF FF FF"},
        {1ull << 28, "10 00 00 00 02"},
        {1ull << 35, "20 00 00 00 00 02"},
        {1ull << 42, "40 00 00 00 00 00 02"},
        {(1ull << 49) - 1, "C0 FF FF FF FF FF FF"},
        {1ull << 49, "80 00 00 00 00 00 00 02"},
        {(1ull << 56) - 1, "80 FF FF FF FF FF FF FF"},
        {1ull << 56, "00 01 00 00 00 00 00 00 00"},
    };
    // The lowest set bit of the first byte gives the length: an n-byte form stores the value
    // shifted left n bits with bit n-1 set, low byte first. For 128, 128<<2|2 = 0x202 gives 02 02.
    // From 2^56 on, a 00 byte is followed by the 8-byte value.
    for (const auto& row : table) {
        EXPECT_EQ(Encoded(SizeT{row.value}, BigEndian), FromHex(row.bytes)) << row.value;
        // EncodedSize must agree with the number of bytes actually written, for every row.
        EXPECT_EQ(SizeT::EncodedSize(row.value), FromHex(row.bytes).size()) << row.value;
    }
}

TEST(SizeT, RoundTrip_InBothByteOrders) {
    const struct {
        std::uint64_t value;
        std::size_t size;
    } table[] = {{0, 1},          {127, 1},   {128, 2},
                 {16383, 2},      {16384, 3}, {(1ull << 56) - 1, 8},
                 {1ull << 56, 9}, {~0ull, 9}};
    // The sizes hold in both byte orders; only the payload of the 9-byte form is reordered.
    for (const std::uint32_t order : {BigEndian, LittleEndian}) {
        for (const auto& row : table) {
            auto buffer = Empty(order);
            *buffer << SizeT{row.value};
            EXPECT_EQ(buffer->ReadableSize(), row.size) << row.value;
            SizeT decoded;
            *buffer >> decoded;
            EXPECT_EQ(decoded.value, row.value) << row.value << " order " << order;
            // Decoding consumes exactly the bytes that were encoded.
            EXPECT_EQ(buffer->ReadableSize(), 0u);
        }
    }
    // Only the 9-byte form follows the byte order.
    EXPECT_EQ(Encoded(SizeT{1ull << 56}, LittleEndian), FromHex("00 00 00 00 00 00 00 00 01"));
    // Forms up to 8 bytes are built low byte first in either order, so their little-endian bytes
    // match the big-endian ones.
    EXPECT_EQ(Encoded(SizeT{(1ull << 56) - 1}, LittleEndian), FromHex("80 FF FF FF FF FF FF FF"));
}

TEST(SizeT, LongerFormThanNeeded_IsAccepted) {
    // 02 declares a two-byte form with payload 0; the decoder accepts it even though 0 fits in one
    // byte.
    auto buffer = BufferHolding(FromHex("02 00"), BigEndian);
    // The starting 99 shows that decoding overwrites the target.
    SizeT decoded{99};
    *buffer >> decoded;
    EXPECT_EQ(decoded.value, 0u);
}

TEST(SizeT, MissingExtraBytes_RaiseTheShortRead) {
    // 04 declares a three-byte form, but only one byte follows it, so the read of the remaining 2
    // fails with that count.
    auto buffer = BufferHolding(FromHex("04 00"), BigEndian);
    SizeT decoded;
    EXPECT_TRUE(RaisesFormatError([&] { *buffer >> decoded; }, "Read (&value, 2) != 2"));
}

TEST(Serializer, Integers_FollowTheByteOrder) {
    EXPECT_EQ(Encoded(std::uint16_t{0x0102}, BigEndian), FromHex("01 02"));
    EXPECT_EQ(Encoded(std::uint16_t{0x0102}, LittleEndian), FromHex("02 01"));
    EXPECT_EQ(Encoded(std::int32_t{-2}, BigEndian), FromHex("FF FF FF FE"));
    EXPECT_EQ(Encoded(std::uint32_t{0x01020304}, LittleEndian), FromHex("04 03 02 01"));
    EXPECT_EQ(Encoded(std::int64_t{-1}, BigEndian), FromHex("FF FF FF FF FF FF FF FF"));
    EXPECT_EQ(Encoded(std::uint64_t{0x0102030405060708}, BigEndian),
              FromHex("01 02 03 04 05 06 07 08"));
    EXPECT_EQ(Encoded(std::uint64_t{0x0102030405060708}, LittleEndian),
              FromHex("08 07 06 05 04 03 02 01"));

    for (const std::uint32_t order : {BigEndian, LittleEndian}) {
        auto buffer = Empty(order);
        *buffer << std::uint8_t{0xAB} << std::uint16_t{0xBEEF} << std::int32_t{-5}
                << std::uint32_t{0xDEADBEEF} << std::int64_t{-1234567890123}
                << std::uint64_t{0xFEDCBA9876543210};
        std::uint8_t u8 = 0;
        std::uint16_t u16 = 0;
        std::int32_t i32 = 0;
        std::uint32_t u32 = 0;
        std::int64_t i64 = 0;
        std::uint64_t u64 = 0;
        *buffer >> u8 >> u16 >> i32 >> u32 >> i64 >> u64;
        EXPECT_EQ(u8, 0xAB);
        EXPECT_EQ(u16, 0xBEEF);
        EXPECT_EQ(i32, -5);
        EXPECT_EQ(u32, 0xDEADBEEF);
        EXPECT_EQ(i64, -1234567890123);
        EXPECT_EQ(u64, 0xFEDCBA9876543210);
    }
}

TEST(Serializer, ShortIntegerRead_RaisesAfterConsumingWhatWasThere) {
    auto buffer = BufferHolding(FromHex("7F"), BigEndian);
    std::uint16_t value = 0;
    EXPECT_TRUE(RaisesFormatError([&] { *buffer >> value; }, "Read (&value, 2) != 2"));
    // The failed read still advances the read offset past the byte it could take.
    EXPECT_EQ(buffer->GetReadOffset(), 1u) << "the one readable byte is consumed";
}

TEST(Serializer, Strings_AreLengthAndBytesWithoutTerminator) {
    // The empty string is just the length byte 01; "abc" is 07 (3*2+1) followed by its bytes with
    // no trailing zero.
    EXPECT_EQ(Encoded(std::string(), BigEndian), FromHex("01"));
    EXPECT_EQ(Encoded(std::string("abc"), LittleEndian), FromHex("07 61 62 63"));
    const std::string long_text(200, 'x');
    auto buffer = Empty(BigEndian, 512);
    *buffer << long_text << std::string() << std::string("z");
    EXPECT_EQ(buffer->GetData()[0], 0x22) << "200 takes the two-byte form 22 03";
    EXPECT_EQ(buffer->GetData()[1], 0x03);
    // b starts non-empty to show that an encoded empty string clears its target.
    std::string a, b = "stale", c;
    *buffer >> a >> b >> c;
    EXPECT_EQ(a, long_text);
    EXPECT_EQ(b, "");
    EXPECT_EQ(c, "z");
}

TEST(Serializer, StringLongerThanTheInput_IsRefusedBeforeAllocating) {
    // Length 1000 with three bytes behind it.
    auto buffer = BufferHolding(FromHex("A2 0F 61 62 63"), BigEndian);
    std::string value;
    // A2 0F is 1000<<2|2 = 4002 = 0xFA2, low byte first; the error names the full 1000 though only
    // 3 bytes exist.
    EXPECT_TRUE(RaisesFormatError([&] { *buffer >> value; }, "Read (&value[0], 1000) != 1000"));
}

// A source that cannot tell how much it holds.
class Stream : public quennic::util::Serializer {
public:
    explicit Stream(ByteVector bytes) : Serializer(quennic::util::BigEndian), bytes(bytes) {}
    std::size_t Read(void* out, std::size_t count) override {
        // The count is clamped to what remains, so a request past the end returns fewer bytes
        // instead of reading out of range.
        const std::size_t n = std::min(count, bytes.size() - position);
        std::memcpy(out, bytes.data() + position, n);
        position += n;
        // Records the requested count, even beyond what was served, so the test can bound the
        // chunk size.
        largestRead = std::max(largestRead, count);
        return n;
    }
    std::size_t Write(const void*, std::size_t) override { return 0; }
    ByteVector bytes;
    std::size_t position = 0;
    std::size_t largestRead = 0;
};

TEST(Serializer, HugeStringLengthFromAStream_ReadsInBoundedChunks) {
    // The 9-byte form of 2^50 followed by a few bytes: allocating the length
    // up front would exhaust memory.
    Stream stream(Concat({FromHex("00"), BigEndianBytes(1ull << 50, 8), Text("abc")}));
    std::string value;
    // The error still names the whole 2^50 length, yet the three bytes that did exist end up in
    // value.
    EXPECT_TRUE(RaisesFormatError([&] { stream >> value; },
                                  "Read (&value[0], 1125899906842624) != 1125899906842624"));
    // No single Read may ask for more than 64 KiB, however large the announced length.
    EXPECT_LE(stream.largestRead, 64u * 1024u);
    EXPECT_EQ(value, "abc");
}

TEST(Serializer, ShortWrites_RaiseWithTheRequestedCount) {
    auto full = Empty(BigEndian, 3);
    // A capacity of 3 cannot take 4 bytes; the message names the requested count.
    EXPECT_TRUE(RaisesFormatError([&] { *full << std::uint32_t{1}; }, "Write (&value, 4) != 4"));
    auto small = Empty(BigEndian, 3);
    EXPECT_TRUE(
        RaisesFormatError([&] { *small << std::string("abc"); }, "Write (value.c_str (), 3) != 3"));
    auto guidBuffer = Empty(BigEndian, 15);
    const quennic::util::GUID guid{};
    EXPECT_TRUE(RaisesFormatError([&] { *guidBuffer << guid; }, "Write (guid.data, 16) != 16"));
    auto sizeBuffer = Empty(BigEndian, 1);
    // 128 needs the two-byte form, which does not fit in one byte of capacity.
    EXPECT_TRUE(RaisesFormatError([&] { *sizeBuffer << SizeT{128}; }, "Write (&value, 2) != 2"));
}

// A GUID is copied byte for byte, with no swapping in either order.
TEST(Serializer, Guid_IsWrittenAsStoredInEitherOrder) {
    quennic::util::GUID guid;
    for (int i = 0; i < 16; ++i) {
        guid.data[i] = static_cast<std::uint8_t>(i);
    }
    const ByteVector expected = FromHex("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
    EXPECT_EQ(Encoded(guid, BigEndian), expected);
    EXPECT_EQ(Encoded(guid, LittleEndian), expected);
}

}  // namespace
