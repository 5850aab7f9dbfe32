#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <quennic/util/guid.h>
#include <utils/non_copyable.h>

namespace quennic::util {

// Byte-order codes of a serializer.
constexpr std::uint32_t LittleEndian = 1;
constexpr std::uint32_t BigEndian = 2;

// A size or text length in the peer byte form: 1 to 8 bytes that carry 7
// value bits each, least significant byte first, the count of extra bytes
// marked by the trailing zero bits of the first byte; from 2^56 up, a zero
// byte and the value as a 64-bit integer in the serializer's byte order.
struct SizeT {
    std::uint64_t value = 0;

    // Bytes the writer emits for value.
    static std::size_t EncodedSize(std::uint64_t value) noexcept;
};

// A byte sink and source with a byte order. Multi-byte integers go out in
// that order; the operators raise the kit exception (code -1) when Write or
// Read moves fewer bytes than asked, after the partial move.
class Serializer : private utils::object_oriented::NonCopyable {
public:
    explicit Serializer(std::uint32_t endianness) noexcept : endianness(endianness) {}
    virtual ~Serializer() = default;

    // Copies up to count bytes out; returns how many.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // Copies up to count bytes in; returns how many.
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // How many bytes Read can still deliver, or SIZE_MAX when the source
    // cannot tell. Readers compare lengths taken from the input against it
    // before they allocate for them.
    virtual std::size_t ReadableSize() const noexcept;

    std::uint32_t GetEndianness() const noexcept { return endianness; }

    Serializer& operator<<(std::uint8_t value);
    Serializer& operator<<(std::uint16_t value);
    Serializer& operator<<(std::int32_t value);
    Serializer& operator<<(std::uint32_t value);
    Serializer& operator<<(std::int64_t value);
    Serializer& operator<<(std::uint64_t value);
    Serializer& operator<<(SizeT value);
    // A SizeT length, then the bytes without terminator.
    Serializer& operator<<(const std::string& value);
    // The 16 bytes as stored, never swapped.
    Serializer& operator<<(const GUID& guid);

    Serializer& operator>>(std::uint8_t& value);
    Serializer& operator>>(std::uint16_t& value);
    Serializer& operator>>(std::int32_t& value);
    Serializer& operator>>(std::uint32_t& value);
    Serializer& operator>>(std::int64_t& value);
    Serializer& operator>>(std::uint64_t& value);
    Serializer& operator>>(SizeT& value);
    Serializer& operator>>(std::string& value);

    // The string form of length bytes at text (the type names of headers).
    void WriteText(const char* text, std::size_t length);

protected:
    std::uint32_t endianness;

private:
    void WriteInteger(std::uint64_t value, std::size_t width);
    std::uint64_t ReadInteger(std::size_t width);
};

}  // namespace quennic::util
