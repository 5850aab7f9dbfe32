#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <quennic/util/allocator.h>
#include <quennic/util/serializer.h>

namespace quennic::util {

// A block of memory with a read position and a write position: bytes in
// [readOffset, writeOffset) are readable, [writeOffset, length) is free
// space. Write never grows the block; Append does. Parameter errors raise
// the kit exception with code 87.
class Buffer : public Serializer {
public:
    // Inflate refuses to produce more than this many bytes: far above any
    // peer packet, and a bound on what a small hostile stream can make us
    // allocate.
    static constexpr std::size_t MaxInflatedSize = 16 * 1024 * 1024;

    // Allocates length bytes (not zeroed) from allocator; the positions are
    // stored as given.
    Buffer(std::uint32_t endianness, std::size_t length, std::size_t readOffset,
           std::size_t writeOffset, Allocator* allocator);
    ~Buffer() override;

    std::size_t Read(void* destination, std::size_t count) override;
    std::size_t Write(const void* source, std::size_t count) override;
    std::size_t ReadableSize() const noexcept override;

    // Moves the block to one of newLength bytes from allocator, keeping its
    // first bytes and clamping the positions. The same length changes
    // nothing, not even the allocator.
    virtual void Resize(std::size_t newLength, Allocator* allocator);
    // A copy of the whole block and both positions.
    virtual std::unique_ptr<Buffer> Clone(Allocator* allocator) const;
    // A copy of count bytes of the block from offset (or of all bytes from
    // offset when count is SIZE_MAX or passes the end), fully readable.
    virtual std::unique_ptr<Buffer> Subset(std::size_t offset, std::size_t count,
                                           Allocator* allocator) const;
    // The readable bytes as a zlib stream (level 9), fully readable.
    virtual std::unique_ptr<Buffer> Deflate(Allocator* allocator) const;
    // The bytes decoded from the zlib stream in the readable region. Raises
    // the kit exception for a damaged or truncated stream and for output
    // beyond MaxInflatedSize.
    virtual std::unique_ptr<Buffer> Inflate(Allocator* allocator) const;

    // Marks up to count bytes of free space as written (after they were put
    // there directly); returns how many.
    std::size_t AdvanceWriteOffset(std::size_t count) noexcept;
    // Writes the readable bytes of other, growing this buffer when they do
    // not fit.
    void Append(const Buffer& other);

    std::uint8_t* GetData() noexcept { return data; }
    const std::uint8_t* GetData() const noexcept { return data; }
    std::size_t GetLength() const noexcept { return length; }
    std::size_t GetReadOffset() const noexcept { return readOffset; }
    std::size_t GetWriteOffset() const noexcept { return writeOffset; }
    Allocator* GetAllocator() const noexcept { return allocator; }
    // The first readable byte and the free space.
    const std::uint8_t* GetReadPointer() const noexcept { return data + readOffset; }
    std::uint8_t* GetWritePointer() noexcept { return data + writeOffset; }
    std::size_t FreeSize() const noexcept;

protected:
    // Lays the buffer over memory owned elsewhere; allocator frees it.
    Buffer(std::uint32_t endianness, void* memory, std::size_t length, Allocator* allocator);

private:
    // The end of the readable region: a write position beyond the block
    // (a complete buffer may be marked so) reads as the block's end.
    std::size_t ReadEnd() const noexcept;
    void FreeBlock() noexcept;

    std::uint8_t* data = nullptr;
    std::size_t length = 0;
    std::size_t readOffset = 0;
    std::size_t writeOffset = 0;
    Allocator* allocator;
};

}  // namespace quennic::util
