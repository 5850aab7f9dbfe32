/*
 * Implements a byte block with a read offset and a write offset over memory from an Allocator.
 * Writes fill from the write offset up to the length, and reads take bytes from the read offset up
 * to the smaller of the write offset and the length. The allocator that supplied the block also
 * frees it, so Resize switches the allocator together with the block. Append grows the block when
 * needed, and Clone, Subset, Deflate and Inflate each return a new, separately allocated buffer.
 */
#include <quennic/util/buffer.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <quennic/util/default_allocator.h>
#include <quennic/util/exception.h>

#include "zlib_codec.h"

namespace quennic::util {
namespace {

[[noreturn]] void ThrowInvalidParameter(const SourceLocation& where) {
    ThrowSystemError(where, ErrorInvalidParameter);
}

// A fully readable buffer holding a copy of bytes.
std::unique_ptr<Buffer> BufferOf(std::uint32_t endianness, const std::uint8_t* bytes,
                                 std::size_t count, Allocator* allocator) {
    // A read offset of 0 and a write offset of count make every copied byte readable.
    auto result = std::make_unique<Buffer>(endianness, count, 0, count, allocator);
    if (count != 0) {
        std::memcpy(result->GetData(), bytes, count);
    }
    return result;
}

}  // namespace

Buffer::Buffer(std::uint32_t endianness, std::size_t length, std::size_t readOffset,
               std::size_t writeOffset, Allocator* allocator)
    : Serializer(endianness),
      readOffset(readOffset),
      writeOffset(writeOffset),
      allocator(allocator) {
    if (allocator == nullptr) {
        ThrowInvalidParameter(QUENNIC_HERE);
    }
    data = static_cast<std::uint8_t*>(allocator->Allocate(length));
    this->length = length;
}

// Adopts the memory without copying; the destructor hands it to allocator->Free with this length,
// so it must come from that allocator.
Buffer::Buffer(std::uint32_t endianness, void* memory, std::size_t length, Allocator* allocator)
    : Serializer(endianness),
      data(static_cast<std::uint8_t*>(memory)),
      length(length),
      allocator(allocator) {}

Buffer::~Buffer() {
    FreeBlock();
}

void Buffer::FreeBlock() noexcept {
    allocator->Free(data, length);
    data = nullptr;
    length = 0;
    readOffset = 0;
    writeOffset = 0;
}

std::size_t Buffer::ReadEnd() const noexcept {
    // A write offset past the block counts as the block's end, so everything from the read offset
    // on is readable.
    return std::min(writeOffset, length);
}

std::size_t Buffer::ReadableSize() const noexcept {
    const std::size_t end = ReadEnd();
    return readOffset < end ? end - readOffset : 0;
}

std::size_t Buffer::FreeSize() const noexcept {
    return writeOffset < length ? length - writeOffset : 0;
}

std::size_t Buffer::Read(void* destination, std::size_t count) {
    // A null pointer or zero count is an error, not an empty read; a short buffer gives a partial
    // copy, so the caller must compare the returned count.
    if (destination == nullptr || count == 0) {
        ThrowInvalidParameter(QUENNIC_HERE);
    }
    const std::size_t n = std::min(count, ReadableSize());
    if (n != 0) {
        std::memcpy(destination, data + readOffset, n);
        readOffset += n;
    }
    return n;
}

std::size_t Buffer::Write(const void* source, std::size_t count) {
    if (source == nullptr || count == 0) {
        ThrowInvalidParameter(QUENNIC_HERE);
    }
    const std::size_t n = std::min(count, FreeSize());
    if (n != 0) {
        std::memcpy(data + writeOffset, source, n);
        writeOffset += n;
    }
    return n;
}

void Buffer::Resize(std::size_t newLength, Allocator* newAllocator) {
    // An unchanged length returns here without switching to newAllocator.
    if (newLength == length) {
        return;
    }
    if (newAllocator == nullptr) {
        ThrowInvalidParameter(QUENNIC_HERE);
    }
    if (newLength == 0) {
        // A zero length releases the block through the old allocator and resets both offsets.
        FreeBlock();
    } else {
        auto* block = static_cast<std::uint8_t*>(newAllocator->Allocate(newLength));
        // The whole old capacity moves, not only the readable region.
        const std::size_t kept = std::min(length, newLength);
        if (kept != 0) {
            std::memcpy(block, data, kept);
        }
        allocator->Free(data, length);
        data = block;
        length = newLength;
        // Shrinking below an offset clamps it and drops bytes that were readable; for example,
        // length 10 with writeOffset 8 resized to 5 leaves 5 readable bytes.
        readOffset = std::min(readOffset, newLength);
        writeOffset = std::min(writeOffset, newLength);
    }
    allocator = newAllocator;
}

std::unique_ptr<Buffer> Buffer::Clone(Allocator* newAllocator) const {
    if (newAllocator == nullptr) {
        ThrowInvalidParameter(QUENNIC_HERE);
    }
    auto copy =
        std::make_unique<Buffer>(endianness, length, readOffset,
                                 writeOffset == SIZE_MAX ? length : writeOffset, newAllocator);
    if (length != 0) {
        std::memcpy(copy->data, data, length);
    }
    return copy;
}

std::unique_ptr<Buffer> Buffer::Subset(std::size_t offset, std::size_t count,
                                       Allocator* newAllocator) const {
    if (offset >= length || count == 0 || newAllocator == nullptr) {
        ThrowInvalidParameter(QUENNIC_HERE);
    }
    // Compared against what is left, so that offset + count cannot wrap.
    const std::size_t available = length - offset;
    // For example, length 10, offset 4 and count 100 give the 6 bytes from 4 to 9; a count of
    // SIZE_MAX likewise means the rest.
    const std::size_t n = count != SIZE_MAX && count <= available ? count : available;
    return BufferOf(endianness, data + offset, n, newAllocator);
}

std::unique_ptr<Buffer> Buffer::Deflate(Allocator* newAllocator) const {
    if (newAllocator == nullptr) {
        ThrowInvalidParameter(QUENNIC_HERE);
    }
    if (ReadableSize() == 0) {
        // Empty input gives an empty buffer without calling the codec.
        return std::make_unique<Buffer>(LittleEndian, 0, 0, 0, &DefaultAllocator::Instance());
    }
    const std::vector<std::uint8_t> packed = detail::DeflateBytes(GetReadPointer(), ReadableSize());
    return BufferOf(endianness, packed.data(), packed.size(), newAllocator);
}

std::unique_ptr<Buffer> Buffer::Inflate(Allocator* newAllocator) const {
    if (newAllocator == nullptr) {
        ThrowInvalidParameter(QUENNIC_HERE);
    }
    if (ReadableSize() == 0) {
        return std::make_unique<Buffer>(LittleEndian, 0, 0, 0, &DefaultAllocator::Instance());
    }
    const std::vector<std::uint8_t> unpacked =
        detail::InflateBytes(GetReadPointer(), ReadableSize(), MaxInflatedSize);
    return BufferOf(endianness, unpacked.data(), unpacked.size(), newAllocator);
}

// Used for bytes already placed at GetWritePointer by other means; the advance is clamped to the
// free space, and the clamped count is returned.
std::size_t Buffer::AdvanceWriteOffset(std::size_t count) noexcept {
    const std::size_t n = std::min(count, FreeSize());
    writeOffset += n;
    return n;
}

void Buffer::Append(const Buffer& other) {
    const std::size_t count = other.ReadableSize();
    if (count == 0) {
        return;
    }
    if (FreeSize() < count) {
        // A write position past the block marks it complete: grow from its end.
        writeOffset = std::min(writeOffset, length);
        // Grows to exactly what is needed and moves the block to the default allocator; for
        // example, length 8, writeOffset 6 and 5 bytes to add give length 11.
        Resize(writeOffset + count, &DefaultAllocator::Instance());
    }
    const std::size_t written = Write(other.GetReadPointer(), count);
    if (written != count) {
        ThrowException(QUENNIC_HERE, ErrorGeneric, "Write (&value, %zu) != %zu", count, count);
    }
}

}  // namespace quennic::util
