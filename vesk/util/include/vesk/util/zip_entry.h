#pragma once

#include <cstdint>
#include <string>

namespace vesk::util {

// One member of a ZIP archive: the header fields in the order the format
// stores them, then the member's name and a copy of its content. The CRC,
// both sizes and the offset are filled in while the member is compressed.
struct ZipEntry {
    ZipEntry(std::string member_name, std::string content);

    std::uint16_t version_needed = 20;
    std::uint16_t flags = 0;
    std::uint16_t compression_method = 8;  // deflate
    // No timestamps: zero rather than a DOS date and time.
    std::uint16_t mod_time = 0;
    std::uint16_t mod_date = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressed_size = 0;
    std::uint32_t uncompressed_size = 0;
    std::string name;
    std::uint32_t local_header_offset = 0;
    std::string data;

    // Appends the member's local file header (30 bytes) or, with central set,
    // its central directory header (46 bytes), each followed by the name.
    // Neither carries extra fields or comments.
    void writeHeader(std::string& out, bool central) const;
};

}  // namespace vesk::util
