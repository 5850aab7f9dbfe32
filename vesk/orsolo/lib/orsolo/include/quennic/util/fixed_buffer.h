#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <quennic/util/exception.h>
#include <quennic/util/secure_allocator.h>
#include <quennic/util/serializer.h>

namespace quennic::util {

// A serializer over an array of Capacity bytes inside the object, with a
// read and a write offset. It holds key material, so the array is wiped when
// it is reset and when the object goes.
template <std::size_t Capacity>
class FixedBuffer final : public Serializer {
public:
    explicit FixedBuffer(std::uint32_t endianness = BigEndian) noexcept : Serializer(endianness) {}
    ~FixedBuffer() override { SecureZero(bytes, Capacity); }

    std::size_t Read(void* destination, std::size_t count) override {
        if (destination == nullptr || count == 0) {
            ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
        }
        const std::size_t n = std::min(count, ReadableSize());
        if (n != 0) {
            std::memcpy(destination, bytes + readOffset, n);
            readOffset += n;
        }
        return n;
    }

    std::size_t Write(const void* source, std::size_t count) override {
        if (source == nullptr || count == 0) {
            ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
        }
        const std::size_t n = std::min(count, FreeSize());
        if (n != 0) {
            std::memcpy(bytes + writeOffset, source, n);
            writeOffset += n;
        }
        return n;
    }

    std::size_t ReadableSize() const noexcept override { return writeOffset - readOffset; }
    std::size_t FreeSize() const noexcept { return Capacity - writeOffset; }

    // Empties the buffer and wipes every byte.
    void Reset() noexcept {
        SecureZero(bytes, Capacity);
        readOffset = 0;
        writeOffset = 0;
    }

    // The free space, for filling in place; AdvanceWriteOffset then marks
    // what was put there.
    std::uint8_t* GetWritePointer() noexcept { return bytes + writeOffset; }
    std::size_t AdvanceWriteOffset(std::size_t count) noexcept {
        const std::size_t n = std::min(count, FreeSize());
        writeOffset += n;
        return n;
    }

    const std::uint8_t* GetData() const noexcept { return bytes; }
    // The readable run: the key of a SymmetricKey.
    const std::uint8_t* GetReadPointer() const noexcept { return bytes + readOffset; }
    std::size_t GetReadOffset() const noexcept { return readOffset; }
    std::size_t GetWriteOffset() const noexcept { return writeOffset; }
    static constexpr std::size_t GetCapacity() noexcept { return Capacity; }

private:
    std::uint8_t bytes[Capacity] = {};
    std::size_t readOffset = 0;
    std::size_t writeOffset = 0;
};

}  // namespace quennic::util
