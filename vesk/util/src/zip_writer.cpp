/*
 * Builds a whole ZIP archive in memory. addFile checks and queues named contents; finalize then
 * deflates them in order, appends the central directory and the end record, and returns the bytes.
 * The first finalize spends the writer, and every later call to either method returns an error.
 * Compression goes through the Compressor held in seams_ (zlib_compressor supplies zlib's raw
 * deflate). seams_.field_limit bounds every size and offset so that none wraps its 32-bit field.
 * CompressData writes each local header as a placeholder to fix its offset, then overwrites it
 * once the CRC and the sizes are known.
 */
#include <vesk/util/zip_writer.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include <zlib.h>

namespace vesk::util {
namespace {

const char* const spent_message = "Zip writer already created output stream!";
const char* const duplicate_message = "ZipWriter: cannot add the same file twice!";
const char* const init_failed_message = "CompressData: Failed to deflateInit2()!";

// Each deflate call fills at most this much output before it is appended.
constexpr std::size_t output_step = 512;
// zlib counts input in unsigned int: longer contents are fed in slices.
constexpr std::size_t max_slice = 1u << 30;

constexpr std::uint32_t end_record_signature = 0x06054B50;

int raw_deflate_init(z_stream_s* stream) {
    // Default level, deflate, negative window bits for raw deflate with a
    // 32 KiB window (ZIP stores no zlib header or trailer), memory level 8,
    // default strategy.
    return deflateInit2(stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                        Z_DEFAULT_STRATEGY);
}

int raw_deflate(z_stream_s* stream, int flush) {
    return ::deflate(stream, flush);
}

int raw_deflate_end(z_stream_s* stream) {
    return ::deflateEnd(stream);
}

ZipError error(std::string message) {
    return ZipError{std::move(message), 0};
}

// limit_text(100) gives "100 bytes without ZIP64!".
std::string limit_text(std::uint64_t limit) {
    return std::to_string(limit) + " bytes without ZIP64!";
}

void put16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

// zlib's crc32 takes its length as uInt, so the content goes in slices of at most max_slice: 3 GiB
// goes as three 1 GiB calls. Empty content returns crc32's start value, 0.
std::uint32_t content_crc(const std::string& data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    for (std::size_t done = 0; done < data.size();) {
        const std::size_t slice = std::min(data.size() - done, max_slice);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data() + done),
                    static_cast<uInt>(slice));
        done += slice;
    }
    return static_cast<std::uint32_t>(crc);
}

}  // namespace

ZipWriter::Compressor ZipWriter::zlib_compressor() {
    return Compressor{&raw_deflate_init, &raw_deflate, &raw_deflate_end};
}

ZipWriter::ZipWriter() : ZipWriter(Seams{}) {}

ZipWriter::ZipWriter(const Seams& seams)
    : seams_(seams), entries_(std::make_unique<std::vector<ZipEntry>>()) {}

ZipWriter::~ZipWriter() = default;

// Checks run in a fixed order: spent writer, duplicate name, file count, name length, content
// size. The first one that fails returns its error and changes nothing. names_ holds the same
// names as entries_, so a duplicate is found without scanning the entries.
std::variant<bool, ZipError> ZipWriter::addFile(std::string name, std::string content) {
    if (!entries_) {
        return error(spent_message);
    }
    if (names_.count(name) != 0) {
        return error(duplicate_message);
    }
    if (entries_->size() >= max_files) {
        return error("ZipWriter: cannot add more than " + std::to_string(max_files) +
                     " files without ZIP64!");
    }
    if (name.size() > max_name_bytes) {
        return error("ZipWriter: file name cannot be longer than " +
                     std::to_string(max_name_bytes) + " bytes!");
    }
    // The >= keeps every content size strictly below field_limit, the same bound finalize and
    // CompressData apply to offsets and sizes.
    if (content.size() >= seams_.field_limit) {
        return error("ZipWriter: file size must stay below " + limit_text(seams_.field_limit));
    }
    names_.insert(name);
    entries_->emplace_back(std::move(name), std::move(content));
    return true;
}

std::variant<std::string, ZipError> ZipWriter::finalize() {
    // Taken out first: the writer is spent however this ends.
    const std::unique_ptr<std::vector<ZipEntry>> entries = std::move(entries_);
    // Cleared together with entries_, so a spent writer keeps no names.
    names_.clear();
    if (!entries) {
        return error(spent_message);
    }

    std::string out;
    // Each member (local header plus deflated data) is appended to out in order, so the offset
    // recorded for it is its place in the final archive. The first failure returns at once; the
    // writer is already spent.
    for (ZipEntry& entry : *entries) {
        auto compressed = CompressData(entry, out);
        if (auto* failure = std::get_if<ZipError>(&compressed)) {
            return std::move(*failure);
        }
    }

    // The central directory begins right after the last member's data, so its offset is the
    // current length of out.
    const std::uint64_t central_start = out.size();
    if (central_start >= seams_.field_limit) {
        return error("ZipWriter: central directory offset must stay below " +
                     limit_text(seams_.field_limit));
    }
    for (const ZipEntry& entry : *entries) {
        entry.writeHeader(out, true);
    }
    const std::uint64_t central_size = out.size() - central_start;
    if (central_size >= seams_.field_limit) {
        return error("ZipWriter: central directory size must stay below " +
                     limit_text(seams_.field_limit));
    }

    // Cut to 16 bits; addFile never lets the entries grow beyond max_files.
    const auto count = static_cast<std::uint16_t>(entries->size());
    put32(out, end_record_signature);
    put16(out, 0);  // number of this disk
    put16(out, 0);  // disk where the central directory starts
    // The entries on this disk and the entries in total are the same count, because the archive
    // spans a single disk.
    put16(out, count);
    put16(out, count);
    put32(out, static_cast<std::uint32_t>(central_size));
    put32(out, static_cast<std::uint32_t>(central_start));
    put16(out, 0);  // comment length
    return out;
}

// Appends the entry's local header and deflated data to out and fills in its offset, CRC and
// sizes. Init is checked before anything is appended. After init, each failure calls end on the
// stream before returning. The bytes already appended stay in out, and finalize returns the error
// instead of them.
std::variant<bool, ZipError> ZipWriter::CompressData(ZipEntry& entry, std::string& out) {
    z_stream stream{};
    if (seams_.compressor.init(&stream) != Z_OK) {
        return error(init_failed_message);
    }
    if (out.size() >= seams_.field_limit) {
        seams_.compressor.end(&stream);
        return error("CompressData: local header offset must stay below " +
                     limit_text(seams_.field_limit));
    }
    // Taken before the header is written, so it points at the header's first byte.
    entry.local_header_offset = static_cast<std::uint32_t>(out.size());
    entry.writeHeader(out, false);

    // The CRC and the uncompressed size are both taken from the content as it was given, before it
    // is deflated.
    entry.crc32 = content_crc(entry.data);
    entry.uncompressed_size = static_cast<std::uint32_t>(entry.data.size());

    unsigned char step[output_step];
    std::size_t consumed = 0;
    std::uint64_t compressed = 0;
    // zlib gets one slice of input at a time and a new slice only when avail_in reaches 0. Output
    // goes through the 512-byte step buffer. Z_FINISH is asked for only once no input is left. The
    // loop keeps calling until Z_STREAM_END, because finishing can take several calls when more
    // than 512 bytes remain to be emitted.
    for (;;) {
        if (stream.avail_in == 0 && consumed < entry.data.size()) {
            const std::size_t slice = std::min(entry.data.size() - consumed, max_slice);
            stream.next_in = reinterpret_cast<Bytef*>(entry.data.data() + consumed);
            stream.avail_in = static_cast<uInt>(slice);
            consumed += slice;
        }
        const bool input_left = stream.avail_in != 0 || consumed < entry.data.size();
        stream.next_out = step;
        stream.avail_out = sizeof step;
        const int result = seams_.compressor.deflate(&stream, input_left ? Z_NO_FLUSH : Z_FINISH);
        // Any error ends the member; a compressor that answers something
        // unexpected must not keep this loop running.
        if (result != Z_OK && result != Z_STREAM_END) {
            const std::string reason = stream.msg != nullptr ? stream.msg : "";
            seams_.compressor.end(&stream);
            return error("CompressData: " + reason);
        }
        const std::size_t produced = sizeof step - stream.avail_out;
        out.append(reinterpret_cast<const char*>(step), produced);
        compressed += produced;
        // Checked after every step, so deflated data that passes the limit stops as soon as it
        // does instead of after the whole content.
        if (compressed >= seams_.field_limit) {
            seams_.compressor.end(&stream);
            return error("CompressData: compressed size must stay below " +
                         limit_text(seams_.field_limit));
        }
        if (result == Z_STREAM_END) {
            break;
        }
    }
    seams_.compressor.end(&stream);
    entry.compressed_size = static_cast<std::uint32_t>(compressed);

    // The header went out before the CRC and sizes were known: write it again
    // in place, now complete.
    std::string header;
    entry.writeHeader(header, false);
    // The second header has the same length as the first one, because the name and the extra field
    // length are unchanged. The copy therefore overwrites exactly the placeholder.
    std::memcpy(out.data() + entry.local_header_offset, header.data(), header.size());

    // The content is no longer needed; letting it go now keeps the peak
    // memory of a large archive lower.
    std::string().swap(entry.data);
    return true;
}

}  // namespace vesk::util
