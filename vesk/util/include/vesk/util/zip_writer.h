#pragma once

// A ZIP archive built in memory: members are added whole, and finalize
// compresses each with raw deflate and returns the archive's bytes. Plain ZIP
// only (no ZIP64, encryption, data descriptors or timestamps), so every
// member, name, size and offset must fit the format's 16- and 32-bit fields;
// what would not fit is refused with a ZipError rather than truncated.
//
// A writer is used once: after finalize, whatever it returned, every call
// fails with "Zip writer already created output stream!". Not thread-safe.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include <vesk/util/zip_entry.h>
#include <vesk/util/zip_error.h>

// zlib's stream type, kept out of this header.
struct z_stream_s;

namespace vesk::util {

class ZipWriter {
public:
    // The format's limits. A count of 0xFFFF and 32-bit values of 0xFFFFFFFF
    // are the markers that send readers looking for ZIP64 records, which this
    // writer never writes, so both stop one short of the field's maximum.
    static constexpr std::uint32_t max_files = 0xFFFE;
    static constexpr std::uint32_t max_name_bytes = 0xFFFF;
    static constexpr std::uint64_t field_limit = 0xFFFFFFFF;  // sizes and offsets stay below

    // The three compressor calls. The default set is zlib's raw deflate;
    // tests replace them to make the compressor fail.
    struct Compressor {
        // Sets up raw deflate (no zlib header or trailer) with the writer's settings.
        int (*init)(z_stream_s* stream);
        int (*deflate)(z_stream_s* stream, int flush);
        int (*end)(z_stream_s* stream);
    };
    static Compressor zlib_compressor();

    // Stand-ins for tests: a compressor and a smaller limit for sizes and
    // offsets, so that the 4 GiB limits can be reached with small data.
    struct Seams {
        Compressor compressor = zlib_compressor();
        std::uint64_t field_limit = ZipWriter::field_limit;
    };

    ZipWriter();
    explicit ZipWriter(const Seams& seams);
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;
    ~ZipWriter();

    // Keeps a member for finalize; nothing is compressed yet. True, or the
    // reason it was refused (a spent writer, a name already added, compared
    // byte for byte, or a member that would not fit the format); a refused
    // member leaves the list unchanged.
    [[nodiscard]] std::variant<bool, ZipError> addFile(std::string name, std::string content);

    // The archive: the members in the order they were added, then the central
    // directory and its end record. Spends the writer, also when it fails.
    [[nodiscard]] std::variant<std::string, ZipError> finalize();

private:
    // Appends the member's local header and deflate data to out, then writes
    // the header again with the CRC and sizes now known.
    [[nodiscard]] std::variant<bool, ZipError> CompressData(ZipEntry& entry, std::string& out);

    Seams seams_;
    // Empty once the writer is spent.
    std::unique_ptr<std::vector<ZipEntry>> entries_;
    // The names in entries_, so that a duplicate is found without a walk
    // over every member.
    std::unordered_set<std::string> names_;
};

}  // namespace vesk::util
