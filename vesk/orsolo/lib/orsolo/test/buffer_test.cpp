/*
 * Checks Buffer's position rules: reads and writes move only as many bytes as the block and the
 * read and write offsets allow, and null pointers, zero counts or a null allocator raise. Numbered
 * builds big-endian blocks whose byte i holds i, so copied ranges can be compared by value. Block
 * takes the whole block whatever the offsets are. Resize, Clone, Subset and Append are traced for
 * how they clamp offsets, which allocator ends up owning the block and when an old block is freed.
 */
#include <quennic/util/buffer.h>

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>
#include <quennic/util/default_allocator.h>
#include <quennic/util/tenant_write_buffer.h>

#include "test_support.h"

namespace {

using namespace orsolo_test;
using quennic::testing::RaisesInvalidParameter;
using quennic::util::BigEndian;
using quennic::util::Buffer;
using quennic::util::DefaultAllocator;
using quennic::util::LittleEndian;
using quennic::util::TenantWriteBuffer;

// Shared singleton used as Numbered's default allocator and as the expected owner when a test
// checks which allocator holds a block.
DefaultAllocator* const Default = &DefaultAllocator::Instance();

// A buffer of length bytes 0, 1, 2, ... with the given positions.
std::unique_ptr<Buffer> Numbered(std::size_t length, std::size_t readOffset,
                                 std::size_t writeOffset,
                                 quennic::util::Allocator* allocator = Default) {
    auto buffer = std::make_unique<Buffer>(BigEndian, length, readOffset, writeOffset, allocator);
    for (std::size_t i = 0; i < length; ++i) {
        // The lengths used here stay below 256, so each byte equals its index.
        buffer->GetData()[i] = static_cast<std::uint8_t>(i);
    }
    return buffer;
}

ByteVector Block(const Buffer& buffer) {
    // Copies the block from its start to GetLength, ignoring the read and write offsets.
    return ByteVector(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

TEST(Buffer, ReadAndWrite_MoveAtMostWhatIsThereAndRefuseBadArguments) {
    auto buffer = Numbered(4, 0, 0);
    const std::uint8_t in[6] = {9, 8, 7, 6, 5, 4};
    // Six bytes offered and four fit: Write returns the count moved instead of raising when the
    // input exceeds the room left.
    EXPECT_EQ(buffer->Write(in, 6), 4u);
    EXPECT_EQ(buffer->Write(in, 1), 0u) << "a full buffer takes nothing";
    EXPECT_EQ(buffer->GetWriteOffset(), 4u);
    EXPECT_EQ(buffer->AdvanceWriteOffset(3), 0u);
    std::uint8_t out[8] = {};
    EXPECT_EQ(buffer->Read(out, 3), 3u);
    // Only one byte remained after the first three were read, so an 8-byte request yields 1.
    EXPECT_EQ(buffer->Read(out + 3, 8), 1u);
    EXPECT_EQ(buffer->Read(out, 1), 0u);
    EXPECT_EQ(ByteVector(out, out + 4), FromHex("09 08 07 06"));

    EXPECT_TRUE(RaisesInvalidParameter([&] { buffer->Read(nullptr, 1); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { buffer->Read(out, 0); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { buffer->Write(nullptr, 1); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { buffer->Write(in, 0); }));
    EXPECT_TRUE(RaisesInvalidParameter([] { Buffer(BigEndian, 1, 0, 0, nullptr); }));
}

TEST(Buffer, WritePositionPastTheBlock_ReadsOnlyTheBlock) {
    // A write offset of SIZE_MAX is treated as the end of the 4-byte block, so from read offset 1
    // exactly 3 bytes are readable.
    auto buffer = Numbered(4, 1, SIZE_MAX);
    EXPECT_EQ(buffer->ReadableSize(), 3u);
    std::uint8_t out[8] = {};
    EXPECT_EQ(buffer->Read(out, 8), 3u);
}

TEST(Buffer, Resize_ToTheSameLength_ChangesNothingNotEvenTheAllocator) {
    CountingAllocator other;
    auto buffer = Numbered(8, 2, 5);
    buffer->Resize(8, &other);
    EXPECT_EQ(buffer->GetAllocator(), Default);
    EXPECT_EQ(other.allocations, 0);
}

TEST(Buffer, Resize_CopiesTheWholeCapacityAndClampsThePositions) {
    CountingAllocator first, second;
    auto buffer = Numbered(8, 6, 7, &first);
    // Growing from 8 to 12 copies all 8 old bytes, not only those between offsets 6 and 7, and
    // keeps both offsets because they still fit.
    buffer->Resize(12, &second);
    EXPECT_EQ(ByteVector(buffer->GetData(), buffer->GetData() + 8), Block(*Numbered(8, 0, 0)));
    EXPECT_EQ(buffer->GetReadOffset(), 6u);
    EXPECT_EQ(buffer->GetWriteOffset(), 7u);
    EXPECT_EQ(buffer->GetAllocator(), &second);
    EXPECT_EQ(first.frees, 1) << "the old block goes back to its own allocator";

    // Shrinking to 5 drops the tail and pulls both offsets, 6 and 7, down to the new length.
    buffer->Resize(5, &second);
    EXPECT_EQ(Block(*buffer), FromHex("00 01 02 03 04"));
    EXPECT_EQ(buffer->GetReadOffset(), 5u);
    EXPECT_EQ(buffer->GetWriteOffset(), 5u);

    buffer->Resize(0, Default);
    EXPECT_EQ(buffer->GetData(), nullptr);
    EXPECT_EQ(buffer->GetLength(), 0u);
    EXPECT_EQ(buffer->GetReadOffset(), 0u);
    EXPECT_EQ(buffer->GetWriteOffset(), 0u);
    EXPECT_EQ(buffer->GetAllocator(), Default);
    // Two frees: the 12-byte block dropped when shrinking to 5, and the 5-byte block dropped by
    // the resize to zero.
    EXPECT_EQ(second.frees, 2);
}

TEST(Buffer, Clone_CopiesEverythingAndCompletesAnOpenWritePosition) {
    // The open write offset SIZE_MAX becomes the length, 6, in the clone, while a write offset
    // inside the block is kept as is.
    auto buffer = Numbered(6, 2, SIZE_MAX);
    auto clone = buffer->Clone(Default);
    EXPECT_EQ(Block(*clone), Block(*buffer));
    EXPECT_EQ(clone->GetReadOffset(), 2u);
    EXPECT_EQ(clone->GetWriteOffset(), 6u);
    EXPECT_EQ(Numbered(6, 1, 3)->Clone(Default)->GetWriteOffset(), 3u);
    EXPECT_TRUE(RaisesInvalidParameter([&] { buffer->Clone(nullptr); }));
}

TEST(Buffer, Subset_Table) {
    auto buffer = Numbered(6, 4, 5);
    // Offsets count from the block's start, not from read offset 4: offset 1 with count 3 yields
    // bytes 1 to 3 in a fresh buffer readable from 0 to 3.
    auto middle = buffer->Subset(1, 3, Default);
    EXPECT_EQ(Readable(*middle), FromHex("01 02 03"));
    EXPECT_EQ(middle->GetReadOffset(), 0u);
    EXPECT_EQ(middle->GetWriteOffset(), 3u);
    // A count running past the end is cut at the block's end, so byte 5 is included even though it
    // lies at the source's write offset.
    EXPECT_EQ(Readable(*buffer->Subset(2, SIZE_MAX, Default)), FromHex("02 03 04 05"));
    EXPECT_EQ(Readable(*buffer->Subset(4, 10, Default)), FromHex("04 05"));
    // offset + count wraps around: still only what is left after the offset.
    EXPECT_EQ(Readable(*buffer->Subset(3, SIZE_MAX - 1, Default)), FromHex("03 04 05"));
    EXPECT_TRUE(RaisesInvalidParameter([&] { buffer->Subset(6, 1, Default); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { buffer->Subset(0, 0, Default); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { buffer->Subset(0, 1, nullptr); }));
}

TEST(Buffer, Append_GrowsOnTheDefaultAllocatorOnlyWhenNeeded) {
    CountingAllocator own;
    auto target = Numbered(4, 0, 2, &own);
    auto fits = BufferHolding(FromHex("AA BB"), BigEndian);
    target->Append(*fits);
    EXPECT_EQ(target->GetAllocator(), &own);
    EXPECT_EQ(Readable(*target), FromHex("00 01 AA BB"));

    auto larger = BufferHolding(FromHex("CC DD EE"), LittleEndian);
    // Three more bytes do not fit, so the block grows to exactly 7 bytes on the default allocator,
    // and the bytes keep their stored order despite the little-endian source.
    target->Append(*larger);
    EXPECT_EQ(target->GetLength(), 7u);
    EXPECT_EQ(target->GetAllocator(), Default);
    EXPECT_EQ(Readable(*target), FromHex("00 01 AA BB CC DD EE"));

    auto nothing = Numbered(3, 2, 2);
    // The source's read and write offsets are both 2, so nothing is appended.
    target->Append(*nothing);
    EXPECT_EQ(target->GetLength(), 7u);
}

TEST(TenantWriteBuffer, WritesOnlyInsideBorrowedMemoryAndNeverFreesIt) {
    std::uint8_t memory[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    {
        TenantWriteBuffer header(BigEndian, memory, 4);
        header << std::uint16_t{0x0102} << std::uint16_t{0x0304};
        EXPECT_EQ(header.Write(memory, 1), 0u);
    }
    // The two trailing 0xEE bytes show that nothing was written past the 4 bytes handed to the
    // buffer.
    EXPECT_EQ(ByteVector(memory, memory + 6), FromHex("01 02 03 04 EE EE"));
}

}  // namespace
