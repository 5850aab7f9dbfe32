/*
 * Encodes integers, variable-length sizes, strings and GUIDs over the Read and Write primitives of
 * a Serializer, in the byte order it was built with. SizeT is a self-delimiting length: the
 * trailing zero bits of the first byte give how many bytes follow. Values too large for that form
 * are sent as a zero byte followed by a full 8-byte integer. Strings are a SizeT length and raw
 * bytes, and every short read or write throws.
 */
#include <quennic/util/serializer.h>

#include <algorithm>
#include <cstdint>

#include <quennic/util/exception.h>

namespace quennic::util {
namespace {

// Longest form of SizeT that carries the value in 7-bit groups; larger
// values take the 9-byte form.
constexpr unsigned MaxExtraBytes = 7;

// Bytes of a string read at a time from a source that cannot tell how much
// it holds, so that a length from the wire never allocates far ahead of the
// data that actually arrives.
constexpr std::size_t StringReadChunk = 64 * 1024;

// Returns the index of the highest set bit, so 0 and 1 both give 0 and 300 gives 8.
unsigned HighestBit(std::uint64_t value) noexcept {
    unsigned bit = 0;
    while (value >>= 1) {
        ++bit;
    }
    return bit;
}

// Loops forever on zero, so callers pass only a nonzero byte.
unsigned TrailingZeroBits(std::uint8_t value) noexcept {
    unsigned count = 0;
    while ((value & 1) == 0) {
        value >>= 1;
        ++count;
    }
    return count;
}

}  // namespace

std::size_t SizeT::EncodedSize(std::uint64_t value) noexcept {
    // The value|1 keeps zero at one byte. For example, 300 has bit 8 highest, 8 / 7 = 1 extra
    // byte, so it takes 2 bytes; anything with bit 56 or higher takes 9.
    const unsigned extra = HighestBit(value | 1) / 7;
    return extra <= MaxExtraBytes ? extra + 1 : 9;
}

std::size_t Serializer::ReadableSize() const noexcept {
    // SIZE_MAX stands for a source of unknown size, which the string reader then reads in chunks.
    return SIZE_MAX;
}

void Serializer::WriteInteger(std::uint64_t value, std::size_t width) {
    std::uint8_t bytes[8];
    for (std::size_t i = 0; i < width; ++i) {
        // Places byte i by the serializer's order: for width 2 and value 0x1234, big-endian gives
        // 12 34 and little-endian gives 34 12.
        const std::size_t shift = 8 * (endianness == LittleEndian ? i : width - 1 - i);
        bytes[i] = static_cast<std::uint8_t>(value >> shift);
    }
    if (Write(bytes, width) != width) {
        ThrowException(QUENNIC_HERE, ErrorGeneric, "Write (&value, %zu) != %zu", width, width);
    }
}

std::uint64_t Serializer::ReadInteger(std::size_t width) {
    std::uint8_t bytes[8];
    if (Read(bytes, width) != width) {
        ThrowException(QUENNIC_HERE, ErrorGeneric, "Read (&value, %zu) != %zu", width, width);
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t shift = 8 * (endianness == LittleEndian ? i : width - 1 - i);
        value |= static_cast<std::uint64_t>(bytes[i]) << shift;
    }
    return value;
}

Serializer& Serializer::operator<<(std::uint8_t value) {
    WriteInteger(value, 1);
    return *this;
}

Serializer& Serializer::operator<<(std::uint16_t value) {
    WriteInteger(value, 2);
    return *this;
}

Serializer& Serializer::operator<<(std::int32_t value) {
    // Signed values go out as their two's-complement bit pattern and come back through the
    // matching cast.
    WriteInteger(static_cast<std::uint32_t>(value), 4);
    return *this;
}

Serializer& Serializer::operator<<(std::uint32_t value) {
    WriteInteger(value, 4);
    return *this;
}

Serializer& Serializer::operator<<(std::int64_t value) {
    WriteInteger(static_cast<std::uint64_t>(value), 8);
    return *this;
}

Serializer& Serializer::operator<<(std::uint64_t value) {
    WriteInteger(value, 8);
    return *this;
}

Serializer& Serializer::operator<<(SizeT size) {
    const std::uint64_t value = size.value;
    const unsigned extra = HighestBit(value | 1) / 7;
    if (extra > MaxExtraBytes) {
        // The leading zero byte can never start the short form, whose first byte always has its
        // marker bit set.
        return *this << std::uint8_t{0} << value;
    }
    // The low bits of the first byte count the extra bytes, so this part is
    // little-endian whatever the serializer's order.
    const std::uint64_t encoded = ((value << 1) | 1) << extra;
    std::uint8_t bytes[8];
    const std::size_t width = extra + 1;
    for (std::size_t i = 0; i < width; ++i) {
        bytes[i] = static_cast<std::uint8_t>(encoded >> (8 * i));
    }
    if (Write(bytes, width) != width) {
        ThrowException(QUENNIC_HERE, ErrorGeneric, "Write (&value, %zu) != %zu", width, width);
    }
    return *this;
}

void Serializer::WriteText(const char* text, std::size_t length) {
    *this << SizeT{length};
    if (length != 0 && Write(text, length) != length) {
        ThrowException(QUENNIC_HERE, ErrorGeneric, "Write (value.c_str (), %zu) != %zu", length,
                       length);
    }
}

Serializer& Serializer::operator<<(const std::string& value) {
    WriteText(value.data(), value.size());
    return *this;
}

Serializer& Serializer::operator<<(const GUID& guid) {
    if (Write(guid.data, sizeof guid.data) != sizeof guid.data) {
        ThrowException(QUENNIC_HERE, ErrorGeneric, "Write (guid.data, %zu) != %zu",
                       sizeof guid.data, sizeof guid.data);
    }
    return *this;
}

Serializer& Serializer::operator>>(std::uint8_t& value) {
    value = static_cast<std::uint8_t>(ReadInteger(1));
    return *this;
}

Serializer& Serializer::operator>>(std::uint16_t& value) {
    value = static_cast<std::uint16_t>(ReadInteger(2));
    return *this;
}

Serializer& Serializer::operator>>(std::int32_t& value) {
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadInteger(4)));
    return *this;
}

Serializer& Serializer::operator>>(std::uint32_t& value) {
    value = static_cast<std::uint32_t>(ReadInteger(4));
    return *this;
}

Serializer& Serializer::operator>>(std::int64_t& value) {
    value = static_cast<std::int64_t>(ReadInteger(8));
    return *this;
}

Serializer& Serializer::operator>>(std::uint64_t& value) {
    value = ReadInteger(8);
    return *this;
}

Serializer& Serializer::operator>>(SizeT& size) {
    std::uint8_t first = 0;
    *this >> first;
    if (first == 0) {
        // This is the second half of the 9-byte form, read in the serializer's byte order.
        return *this >> size.value;
    }
    // A nonzero byte has at most 7 trailing zeros, so width is 1 to 8 and the extra bytes fit in
    // bytes[7].
    const std::size_t width = TrailingZeroBits(first) + 1;
    std::uint64_t encoded = first;
    if (width > 1) {
        std::uint8_t bytes[MaxExtraBytes];
        const std::size_t extra = width - 1;
        if (Read(bytes, extra) != extra) {
            ThrowException(QUENNIC_HERE, ErrorGeneric, "Read (&value, %zu) != %zu", extra, extra);
        }
        for (std::size_t i = 0; i < extra; ++i) {
            encoded |= static_cast<std::uint64_t>(bytes[i]) << (8 * (i + 1));
        }
    }
    // Drops the marker and the zero bits: B2 04 gives 1 trailing zero, width 2, and 0x4B2 >> 2 =
    // 300.
    size.value = encoded >> width;
    return *this;
}

Serializer& Serializer::operator>>(std::string& value) {
    SizeT length;
    *this >> length;
    // Cleared first, so a zero length yields an empty string.
    value.clear();
    if (length.value == 0) {
        return *this;
    }
    const std::size_t readable = ReadableSize();
    // A source of known size that cannot hold the claimed length throws before any allocation.
    if (readable != SIZE_MAX && length.value > readable) {
        ThrowException(QUENNIC_HERE, ErrorGeneric, "Read (&value[0], %zu) != %zu",
                       static_cast<std::size_t>(length.value),
                       static_cast<std::size_t>(length.value));
    }
    // A source of known size has every byte already: read it in one go.
    const std::size_t chunk = readable != SIZE_MAX ? length.value : StringReadChunk;
    std::size_t done = 0;
    while (done < length.value) {
        const std::size_t step = std::min<std::uint64_t>(chunk, length.value - done);
        value.resize(done + step);
        const std::size_t got = Read(&value[done], step);
        done += got;
        if (got != step) {
            // Keeps the bytes that did arrive before throwing.
            value.resize(done);
            ThrowException(QUENNIC_HERE, ErrorGeneric, "Read (&value[0], %zu) != %zu",
                           static_cast<std::size_t>(length.value),
                           static_cast<std::size_t>(length.value));
        }
    }
    return *this;
}

}  // namespace quennic::util
