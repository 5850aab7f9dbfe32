// Inflates peer bytes as a zlib stream, and deflates them and inflates the
// result back.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <quennic/util/buffer.h>
#include <quennic/util/default_allocator.h>
#include <quennic/util/exception.h>

#include "fuzz_check.h"

using namespace quennic::util;

namespace {

Allocator* const Default = &DefaultAllocator::Instance();

// Equal sizes are checked first; a zero size skips memcmp, so an empty buffer's read pointer is
// never passed to it.
bool SameReadable(const Buffer& a, const Buffer& b) {
    return a.ReadableSize() == b.ReadableSize() &&
           (a.ReadableSize() == 0 ||
            std::memcmp(a.GetReadPointer(), b.GetReadPointer(), a.ReadableSize()) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Sized to the input exactly; Write is skipped for empty input.
    Buffer input(BigEndian, size, 0, 0, Default);
    if (size != 0) {
        input.Write(data, size);
    }
    try {
        const auto output = input.Inflate(Default);
        FUZZ_CHECK(output->GetLength() <= Buffer::MaxInflatedSize);
        // The deflate round trip runs only for outputs up to 65536 bytes, which bounds the cost of
        // each run.
        if (output->GetLength() <= 64 * 1024) {
            FUZZ_CHECK(SameReadable(*output->Deflate(Default)->Inflate(Default), *output));
        }
    } catch (const Exception&) {
    }
    // Outside the try: deflating any input, empty included, must inflate back to the same bytes,
    // and an Exception here is not caught.
    FUZZ_CHECK(SameReadable(*input.Deflate(Default)->Inflate(Default), input));
    return 0;
}
