#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quennic::util::detail {

// The zlib stream (RFC 1950 wrapper, level 9) of size bytes at input.
std::vector<std::uint8_t> DeflateBytes(const std::uint8_t* input, std::size_t size);

// The bytes decoded from the complete zlib stream at input; raises the kit
// exception when the stream is damaged, truncated, needs a dictionary or
// would decode to more than limit bytes. Bytes after the end of the stream
// are ignored.
std::vector<std::uint8_t> InflateBytes(const std::uint8_t* input, std::size_t size,
                                       std::size_t limit);

}  // namespace quennic::util::detail
