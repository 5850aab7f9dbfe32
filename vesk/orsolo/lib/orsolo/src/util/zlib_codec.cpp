#include "zlib_codec.h"

#include <algorithm>
#include <climits>

#include <zlib.h>

#include <quennic/util/exception.h>

namespace quennic::util::detail {
namespace {

// zlib counts in unsigned int; larger regions are fed in slices.
constexpr std::size_t MaxSlice = UINT_MAX;

[[noreturn]] void ThrowZlibError(const SourceLocation& where, const z_stream& stream, int result) {
    if (stream.msg != nullptr) {
        ThrowException(where, ErrorGeneric, "%s", stream.msg);
    }
    ThrowException(where, ErrorGeneric, "%d", result);
}

// Ends a stream on every path out of a helper.
template <int (*End)(z_streamp)>
class StreamGuard {
public:
    explicit StreamGuard(z_stream& stream) noexcept : stream(stream) {}
    ~StreamGuard() { End(&stream); }
    StreamGuard(const StreamGuard&) = delete;
    StreamGuard& operator=(const StreamGuard&) = delete;

private:
    z_stream& stream;
};

void FeedInput(z_stream& stream, const std::uint8_t*& next, std::size_t& remaining) {
    if (stream.avail_in == 0 && remaining != 0) {
        const std::size_t slice = std::min(remaining, MaxSlice);
        stream.next_in = const_cast<Bytef*>(next);
        stream.avail_in = static_cast<uInt>(slice);
        next += slice;
        remaining -= slice;
    }
}

}  // namespace

std::vector<std::uint8_t> DeflateBytes(const std::uint8_t* input, std::size_t size) {
    z_stream stream{};
    int result = deflateInit(&stream, Z_BEST_COMPRESSION);
    if (result != Z_OK) {
        ThrowZlibError(QUENNIC_HERE, stream, result);
    }
    StreamGuard<deflateEnd> guard(stream);

    std::vector<std::uint8_t> output;
    // One pass into a block of the stream's bound is the usual case.
    output.resize(size <= MaxSlice ? deflateBound(&stream, static_cast<uLong>(size)) : size);
    std::size_t produced = 0;
    const std::uint8_t* next = input;
    std::size_t remaining = size;
    for (;;) {
        FeedInput(stream, next, remaining);
        if (produced == output.size()) {
            output.resize(output.size() * 2);
        }
        const std::size_t space = std::min(output.size() - produced, MaxSlice);
        stream.next_out = output.data() + produced;
        stream.avail_out = static_cast<uInt>(space);
        result = deflate(&stream, remaining == 0 ? Z_FINISH : Z_NO_FLUSH);
        produced += space - stream.avail_out;
        if (result == Z_STREAM_END) {
            break;
        }
        // Z_BUF_ERROR only says that no progress was possible in this step;
        // the next one has new input or output space.
        if (result != Z_OK && result != Z_BUF_ERROR) {
            ThrowZlibError(QUENNIC_HERE, stream, result);
        }
    }
    output.resize(produced);
    return output;
}

std::vector<std::uint8_t> InflateBytes(const std::uint8_t* input, std::size_t size,
                                       std::size_t limit) {
    z_stream stream{};
    int result = inflateInit(&stream);
    if (result != Z_OK) {
        ThrowZlibError(QUENNIC_HERE, stream, result);
    }
    StreamGuard<inflateEnd> guard(stream);

    std::vector<std::uint8_t> output;
    // Start at twice the input and double; one byte more than the limit is
    // room enough to see that the limit is passed.
    output.resize(std::min(std::max<std::size_t>(2 * size, 64), limit + 1));
    std::size_t produced = 0;
    const std::uint8_t* next = input;
    std::size_t remaining = size;
    for (;;) {
        FeedInput(stream, next, remaining);
        if (produced == output.size()) {
            output.resize(std::min(output.size() * 2, limit + 1));
        }
        const std::size_t space = std::min(output.size() - produced, MaxSlice);
        stream.next_out = output.data() + produced;
        stream.avail_out = static_cast<uInt>(space);
        result = inflate(&stream, Z_NO_FLUSH);
        produced += space - stream.avail_out;
        if (produced > limit) {
            ThrowException(QUENNIC_HERE, ErrorGeneric, "Decompressed data exceeds %zu bytes.",
                           limit);
        }
        if (result == Z_STREAM_END) {
            break;
        }
        if (result == Z_NEED_DICT) {
            ThrowException(QUENNIC_HERE, ErrorGeneric,
                           "Compressed data needs a preset dictionary.");
        }
        if (result == Z_OK) {
            continue;
        }
        // The output block is full: the next round grows it.
        if (result == Z_BUF_ERROR && stream.avail_out == 0) {
            continue;
        }
        // No progress with output space left: the stream wants more input
        // and there is none.
        if (result == Z_BUF_ERROR && stream.avail_in == 0 && remaining == 0) {
            ThrowException(QUENNIC_HERE, ErrorGeneric, "Compressed data is truncated.");
        }
        ThrowZlibError(QUENNIC_HERE, stream, result);
    }
    output.resize(produced);
    return output;
}

}  // namespace quennic::util::detail
