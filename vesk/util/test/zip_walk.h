/*
 * Parses a finished archive from its end: the end record gives the central directory's offset and
 * size, each central entry is then read in turn, and its recorded offset leads to a local header
 * whose data detail::inflate_raw expands. Every field is decoded through read_le. A structural
 * failure that leaves no sensible place to read next returns at once with what was gathered so
 * far. A field that differs is only recorded, and the walk goes on.
 */
#pragma once

// A reader of our own for the archives ZipWriter writes, stricter than a
// general ZIP reader: it checks every field the writer fixes, that local and
// central headers agree, that members lie back to back in central-directory
// order, that the central directory is where the end record says and that
// nothing follows the end record; and it inflates every member and checks its
// CRC and sizes. Anything amiss is listed in `problems`.

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

namespace vesk::util::testing {

// One member as walk_zip found it. The header values are taken from the central header, and the
// local header must match them. offset is where its local header starts.
struct walked_member {
    std::string name;
    std::string content;  // inflated
    std::uint32_t crc = 0;
    std::uint32_t compressed_size = 0;
    std::uint32_t uncompressed_size = 0;
    std::uint32_t offset = 0;
    std::string deflated;  // the raw deflate bytes as stored
};

// Members stop at the first structural failure; problems is empty only when every check passed.
struct walked_archive {
    std::vector<walked_member> members;
    std::uint32_t central_offset = 0;
    std::uint32_t central_size = 0;
    std::vector<std::string> problems;
};

namespace detail {

// Reads width bytes as a little-endian number, taking the highest byte first and shifting it up:
// bytes 50 4B 05 06 with width 4 give 0x06054B50. Expects at + width to lie within bytes.
inline std::uint32_t read_le(const std::string& bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// Inflates raw deflate data; false unless it ends exactly at the stream's end.
inline bool inflate_raw(const std::string& deflated, std::string& content) {
    // A negative window size makes zlib expect raw deflate with no zlib header or trailer, the
    // form ZIP stores.
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    stream.avail_in = static_cast<uInt>(deflated.size());
    unsigned char buffer[16384];
    int result = Z_OK;
    // Each pass drains up to 16 KiB of output into content; Z_OK means more may follow, while
    // Z_STREAM_END or any error ends the loop.
    while (result == Z_OK) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        content.append(reinterpret_cast<const char*>(buffer), sizeof buffer - stream.avail_out);
        // Z_BUF_ERROR with no input left means inflate needs bytes the member does not have.
        if (result == Z_BUF_ERROR && stream.avail_in == 0) {
            break;  // truncated
        }
    }
    // Input still left after Z_STREAM_END means bytes trail the stream, which also counts as not
    // whole.
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole;
}

}  // namespace detail

inline walked_archive walk_zip(const std::string& zip) {
    using detail::read_le;
    walked_archive archive;
    auto problem = [&archive](const std::string& text) { archive.problems.push_back(text); };
    // 22 bytes is an end record with an empty comment, the whole archive when there are no
    // members.
    if (zip.size() < 22) {
        problem("shorter than an end record");
        return archive;
    }
    // No archive comment: the end record is the last 22 bytes, and nothing
    // may follow it.
    const std::size_t end = zip.size() - 22;
    // After the signature come the disk numbers at 4 and 6, the entry counts at 8 and 10, the
    // directory size at 12, its offset at 16 and the comment length at 20.
    if (read_le(zip, end, 4) != 0x06054B50) {
        problem("no end record in the last 22 bytes");
        return archive;
    }
    const std::uint32_t disk = read_le(zip, end + 4, 2);
    const std::uint32_t central_disk = read_le(zip, end + 6, 2);
    const std::uint32_t count_here = read_le(zip, end + 8, 2);
    const std::uint32_t count = read_le(zip, end + 10, 2);
    archive.central_size = read_le(zip, end + 12, 4);
    archive.central_offset = read_le(zip, end + 16, 4);
    if (disk != 0 || central_disk != 0 || read_le(zip, end + 20, 2) != 0) {
        problem("end record: disk numbers or comment length not 0");
    }
    if (count_here != count) {
        problem("end record: the two counts differ");
    }
    // Summed in 64 bits so that a large offset cannot wrap past 32 bits and match end by accident.
    if (std::uint64_t{archive.central_offset} + archive.central_size != end) {
        problem("central directory does not end where the end record starts");
        return archive;
    }

    std::size_t at = archive.central_offset;
    // Where the next local header must start: the first at 0, each later one right after the
    // previous member's data.
    std::uint64_t next_local = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string which = "member " + std::to_string(i) + ": ";
        // 46 bytes is a central header without its name.
        if (at + 46 > end || read_le(zip, at, 4) != 0x02014B50) {
            problem(which + "no central header where expected");
            return archive;
        }
        walked_member member;
        const std::uint32_t made_by = read_le(zip, at + 4, 2);
        // Version needed, flags, method, time and date, which must be 20, 0, 8 (deflate), 0 and 0.
        const std::uint32_t fixed[] = {read_le(zip, at + 6, 2), read_le(zip, at + 8, 2),
                                       read_le(zip, at + 10, 2), read_le(zip, at + 12, 2),
                                       read_le(zip, at + 14, 2)};
        member.crc = read_le(zip, at + 16, 4);
        member.compressed_size = read_le(zip, at + 20, 4);
        member.uncompressed_size = read_le(zip, at + 24, 4);
        const std::uint32_t name_length = read_le(zip, at + 28, 2);
        // Extra and comment lengths, disk start, and internal and external attributes, checked
        // together through their sum.
        const std::uint32_t extras = read_le(zip, at + 30, 2) + read_le(zip, at + 32, 2) +
                                     read_le(zip, at + 34, 2) + read_le(zip, at + 36, 2) +
                                     read_le(zip, at + 38, 4);
        member.offset = read_le(zip, at + 42, 4);
        if (made_by != 0 || fixed[0] != 20 || fixed[1] != 0 || fixed[2] != 8 || fixed[3] != 0 ||
            fixed[4] != 0 || extras != 0) {
            problem(which + "central header fields differ from the writer's fixed values");
        }
        if (at + 46 + name_length > end) {
            problem(which + "central name runs past the directory");
            return archive;
        }
        member.name = zip.substr(at + 46, name_length);
        at += 46 + name_length;

        // The local header this entry points to.
        const std::size_t local = member.offset;
        // A gap or overlap is only recorded; the header is still read at the recorded offset.
        if (local != next_local) {
            problem(which + "local header not right after the previous member");
        }
        // The local header, 30 bytes before its name, must fit wholly before the central
        // directory.
        if (local + 30 > archive.central_offset || read_le(zip, local, 4) != 0x04034B50) {
            problem(which + "no local header at the recorded offset");
            return archive;
        }
        const std::uint32_t local_fixed[] = {
            read_le(zip, local + 4, 2), read_le(zip, local + 6, 2), read_le(zip, local + 8, 2),
            read_le(zip, local + 10, 2), read_le(zip, local + 12, 2)};
        const std::uint32_t local_name_length = read_le(zip, local + 26, 2);
        if (local_fixed[0] != 20 || local_fixed[1] != 0 || local_fixed[2] != 8 ||
            local_fixed[3] != 0 || local_fixed[4] != 0 || read_le(zip, local + 28, 2) != 0) {
            problem(which + "local header fields differ from the writer's fixed values");
        }
        // The local copies of the CRC, the sizes and the name must equal the central ones byte for
        // byte.
        if (read_le(zip, local + 14, 4) != member.crc ||
            read_le(zip, local + 18, 4) != member.compressed_size ||
            read_le(zip, local + 22, 4) != member.uncompressed_size ||
            local_name_length != name_length ||
            zip.compare(local + 30, name_length, member.name) != 0) {
            problem(which + "local header disagrees with the central header");
        }
        // The local extra length is already required to be 0, so the data starts right after the
        // local name.
        const std::size_t data = local + 30 + local_name_length;
        if (data + member.compressed_size > archive.central_offset) {
            problem(which + "data runs into the central directory");
            return archive;
        }
        member.deflated = zip.substr(data, member.compressed_size);
        next_local = data + member.compressed_size;
        // content keeps whatever was inflated even on failure, so the size and CRC checks below
        // still run on it.
        if (!detail::inflate_raw(member.deflated, member.content)) {
            problem(which + "deflate data does not inflate to its end exactly");
        }
        if (member.content.size() != member.uncompressed_size) {
            problem(which + "uncompressed size differs from the inflated content");
        }
        const auto crc = static_cast<std::uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(member.content.data()),
                  static_cast<uInt>(member.content.size())));
        if (crc != member.crc) {
            problem(which + "CRC-32 differs from the inflated content's");
        }
        archive.members.push_back(std::move(member));
    }
    if (at != end) {
        problem("central directory holds more than its entries");
    }
    // next_local is now the end of the last member's data (0 with no members), and it must meet
    // the directory exactly.
    if (next_local != archive.central_offset) {
        problem("bytes between the last member and the central directory");
    }
    return archive;
}

}  // namespace vesk::util::testing
