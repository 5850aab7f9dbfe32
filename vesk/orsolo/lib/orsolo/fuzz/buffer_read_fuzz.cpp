// Reads integers, sizes and strings from a buffer of peer bytes, as an
// operation script taken from the same bytes. The first byte picks the byte
// order.
#include <cstddef>
#include <cstdint>
#include <string>

#include <quennic/util/buffer.h>
#include <quennic/util/default_allocator.h>
#include <quennic/util/exception.h>

#include "fuzz_check.h"

using quennic::util::Buffer;
using quennic::util::SizeT;

namespace {

// The single allocator used for every buffer and subset in this program.
quennic::util::Allocator* const Default = &quennic::util::DefaultAllocator::Instance();

// Reads one SizeT, then checks that writing the value back takes its shortest form and that
// reading that form gives the same value.
void CheckSizeT(Buffer& buffer) {
    const std::size_t before = buffer.GetReadOffset();
    SizeT value;
    buffer >> value;
    const std::size_t used = buffer.GetReadOffset() - before;
    // The reader takes longer forms than the writer's, never shorter ones.
    FUZZ_CHECK(SizeT::EncodedSize(value.value) <= used);
    // A separate buffer with room for nine bytes, in the same byte order as the input.
    Buffer again(buffer.GetEndianness(), 9, 0, 0, Default);
    again << value;
    FUZZ_CHECK(again.GetWriteOffset() == SizeT::EncodedSize(value.value));
    SizeT back;
    again >> back;
    FUZZ_CHECK(back.value == value.value);
}

// Takes one operation byte and runs the read it selects. A byte of 16 gives 16 % 9 = 7, a string
// read; a read past the end throws the kit exception.
void Step(Buffer& buffer) {
    std::uint8_t operation = 0;
    buffer >> operation;
    switch (operation % 9) {
        case 0: {
            std::uint8_t value;
            buffer >> value;
            break;
        }
        case 1: {
            std::uint16_t value;
            buffer >> value;
            break;
        }
        case 2: {
            std::uint32_t value;
            buffer >> value;
            break;
        }
        case 3: {
            std::uint64_t value;
            buffer >> value;
            break;
        }
        case 4: {
            std::int32_t value;
            buffer >> value;
            break;
        }
        case 5: {
            std::int64_t value;
            buffer >> value;
            break;
        }
        case 6:
            CheckSizeT(buffer);
            break;
        case 7: {
            const std::size_t readable = buffer.ReadableSize();
            std::string value;
            buffer >> value;
            // The encoded length takes at least one byte, so the text is always shorter than what
            // was readable before.
            FUZZ_CHECK(value.size() < readable);
            break;
        }
        default: {
            SizeT offset, count;
            buffer >> offset >> count;
            // Both offset and count come from the peer bytes; the checks below require that the
            // subset starts inside the buffer and does not run past its end.
            const auto subset = buffer.Subset(offset.value, count.value, Default);
            FUZZ_CHECK(offset.value < buffer.GetLength());
            FUZZ_CHECK(subset->GetLength() <= buffer.GetLength() - offset.value);
            FUZZ_CHECK(subset->ReadableSize() == subset->GetLength());
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Only the low bit of the first byte counts: 0x03 gives little-endian and 0x02 big-endian.
    const std::uint32_t order =
        (data[0] & 1) ? quennic::util::LittleEndian : quennic::util::BigEndian;
    // The rest of the input is the buffer's content; a single byte leaves it empty, and the loop
    // then does nothing.
    Buffer buffer(order, size - 1, 0, 0, Default);
    if (size > 1) {
        buffer.Write(data + 1, size - 1);
    }
    try {
        while (buffer.ReadableSize() > 0) {
            Step(buffer);
        }
    } catch (const quennic::util::Exception&) {
        // Malformed input is refused with the kit exception: the expected end.
    }
    // Whether the loop ran out or threw, reading never passes what was written.
    FUZZ_CHECK(buffer.GetReadOffset() <= buffer.GetWriteOffset());
    return 0;
}
