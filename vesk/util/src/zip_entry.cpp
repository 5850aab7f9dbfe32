/*
 * Serialises one ZIP member's header, local or central, into a byte string, every number written
 * little-endian. Both kinds share the fields from version needed through the extra field length
 * and end with the name. The central kind adds the version made by before them, and the comment,
 * disk, attribute and local offset fields after them. ZipWriter writes each local header twice, so
 * its length depends only on the name.
 */
#include <vesk/util/zip_entry.h>

#include <utility>

namespace vesk::util {
namespace {

constexpr std::uint32_t local_header_signature = 0x04034B50;
constexpr std::uint32_t central_header_signature = 0x02014B50;
constexpr std::uint16_t version_made_by = 0;

// Low byte first: 0x1234 is appended as 0x34 then 0x12.
void put16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

ZipEntry::ZipEntry(std::string member_name, std::string content)
    : name(std::move(member_name)), data(std::move(content)) {}

void ZipEntry::writeHeader(std::string& out, bool central) const {
    put32(out, central ? central_header_signature : local_header_signature);
    if (central) {
        put16(out, version_made_by);
    }
    put16(out, version_needed);
    put16(out, flags);
    put16(out, compression_method);
    put16(out, mod_time);
    put16(out, mod_date);
    put32(out, crc32);
    put32(out, compressed_size);
    put32(out, uncompressed_size);
    // The name length is cut to 16 bits here; ZipWriter::addFile refuses names over max_name_bytes
    // before any entry exists.
    put16(out, static_cast<std::uint16_t>(name.size()));
    put16(out, 0);  // extra field length
    if (central) {
        put16(out, 0);  // file comment length
        put16(out, 0);  // disk number start
        put16(out, 0);  // internal file attributes
        put32(out, 0);  // external file attributes
        put32(out, local_header_offset);
    }
    out.append(name);
}

}  // namespace vesk::util
