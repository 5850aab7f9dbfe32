/*
 * Tests ZipWriter's output, either against known bytes or through walk_zip, along with the calls
 * it refuses and how it behaves after finalize or a failure. Small helpers wrap addFile and
 * finalize so that an unexpected outcome fails the test and shows the writer's message.
 * compressor_fault plugs into ZipWriter::Seams to make zlib set-up, or one chosen deflate call,
 * fail. The field_limit seam lowers the size and offset limit so those checks can be reached with
 * a few bytes. Tests that make finalize fail also check that the writer then refuses any further
 * call.
 */
#include <vesk/util/zip_writer.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "zip_test_data.h"
#include "zip_walk.h"

namespace {

using vesk::util::ZipError;
using vesk::util::ZipWriter;
using vesk::util::testing::walk_zip;
using vesk::util::testing::walked_archive;

// Hex digit pairs; spaces only group them.
std::string from_hex(const std::string& grouped) {
    std::string hex;
    for (const char c : grouped) {
        if (c != ' ') {
            hex.push_back(c);
        }
    }
    std::string bytes;
    // Each step takes two digits, so an odd digit left at the end is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The ASSERT only leaves this helper; the calling test records the failure and goes on.
void add(ZipWriter& writer, const std::string& name, const std::string& content) {
    const auto added = writer.addFile(name, content);
    ASSERT_TRUE(std::holds_alternative<bool>(added))
        << name << ": " << std::get<ZipError>(added).message;
}

// Returns an empty string on failure, a value no successful finalize gives, since even no members
// yields the 22-byte end record.
std::string finalized(ZipWriter& writer) {
    auto result = writer.finalize();
    if (const auto* failure = std::get_if<ZipError>(&result)) {
        ADD_FAILURE() << "finalize failed: " << failure->message;
        return {};
    }
    return std::get<std::string>(result);
}

// The error a call returned; a success fails the test.
template <typename Result>
ZipError error_of(const Result& result) {
    // On success it records a failure and returns a default-constructed ZipError.
    if (const auto* failure = std::get_if<ZipError>(&result)) {
        return *failure;
    }
    ADD_FAILURE() << "expected a ZipError, got success";
    return {};
}

std::string problems(const walked_archive& archive) {
    std::string text;
    for (const auto& problem : archive.problems) {
        text += problem + "\n";
    }
    return text;
}

// The writer's message for any call once it is spent, whether finalize succeeded or failed.
const char* const spent_text = "Zip writer already created output stream!";

TEST(ZipWriter_Format, OneSmallMember_GivesTheKnownBytes) {
    ZipWriter writer;
    add(writer, "a.txt", "abc");
    const std::string expected = from_hex(
        // local header, name, deflate data
        "504B0304 1400 0000 0800 0000 0000 C2412435 05000000 03000000 0500 0000"
        "612E747874"
        "4B4C4A0600"
        // central header at 40, name
        "504B0102 0000 1400 0000 0800 0000 0000 C2412435 05000000 03000000 0500 0000"
        "0000 0000 0000 00000000 00000000"
        "612E747874"
        // end record: one member, directory of 51 bytes at 40
        "504B0506 0000 0000 0100 0100 33000000 28000000 0000");
    // A 30-byte local header, a 5-byte name and 5 deflate bytes make 40; 46 + 5 make the 51-byte
    // central header; with the 22-byte end record that is 113.
    ASSERT_EQ(expected.size(), 113u);
    EXPECT_EQ(finalized(writer), expected);
}

TEST(ZipWriter_Format, NoMembers_GivesTheEndRecordAlone) {
    ZipWriter writer;
    EXPECT_EQ(finalized(writer), from_hex("504B0506 0000 0000 0000 0000 00000000 00000000 0000"));
}

TEST(ZipWriter_Format, EmptyMember_HasAnEmptyFinalBlockAndZeroCrc) {
    ZipWriter writer;
    add(writer, "empty", "");
    const walked_archive archive = walk_zip(finalized(writer));
    ASSERT_TRUE(archive.problems.empty()) << problems(archive);
    ASSERT_EQ(archive.members.size(), 1u);
    // Two bytes hold one empty final block, and the CRC-32 of no bytes is 0.
    EXPECT_EQ(archive.members[0].deflated, from_hex("0300"));
    EXPECT_EQ(archive.members[0].crc, 0u);
    EXPECT_EQ(archive.members[0].uncompressed_size, 0u);
    EXPECT_EQ(archive.members[0].compressed_size, 2u);
}

TEST(ZipWriter_Format, ManyOutputSteps_RoundTripInInsertionOrder) {
    const std::vector<std::pair<std::string, std::string>> members = {
        {"random.bin", vesk::util::testing::random_bytes(64 * 1024, 1)},
        {"zeros.bin", std::string(1024 * 1024, '\0')},
        {"log/app.log", vesk::util::testing::text_bytes(200 * 1024, 2)},
        {"empty", ""},
        {"b", "b"},
    };
    ZipWriter writer;
    for (const auto& [name, content] : members) {
        add(writer, name, content);
    }
    const walked_archive archive = walk_zip(finalized(writer));
    ASSERT_TRUE(archive.problems.empty()) << problems(archive);
    ASSERT_EQ(archive.members.size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(archive.members[i].name, members[i].first);
        EXPECT_TRUE(archive.members[i].content == members[i].second) << members[i].first;
    }
    // Random data does not shrink: it took well over one 512-byte step.
    EXPECT_GT(archive.members[0].compressed_size, 64u * 1024);
}

TEST(ZipWriter_Members, SameNameTwice_SecondRefusedFirstKept) {
    ZipWriter writer;
    add(writer, "x", "first");
    // Refusing the duplicate leaves the first member's content in place.
    const ZipError refused = error_of(writer.addFile("x", "second"));
    EXPECT_EQ(refused.message, "ZipWriter: cannot add the same file twice!");
    EXPECT_EQ(refused.code, 0);
    const walked_archive archive = walk_zip(finalized(writer));
    ASSERT_TRUE(archive.problems.empty()) << problems(archive);
    ASSERT_EQ(archive.members.size(), 1u);
    EXPECT_EQ(archive.members[0].name, "x");
    EXPECT_EQ(archive.members[0].content, "first");
}

// Names are compared byte for byte, so a difference in case alone makes a second member.
TEST(ZipWriter_Members, NamesDifferingInCase_BothKept) {
    ZipWriter writer;
    add(writer, "A", "upper");
    add(writer, "a", "lower");
    const walked_archive archive = walk_zip(finalized(writer));
    ASSERT_TRUE(archive.problems.empty()) << problems(archive);
    ASSERT_EQ(archive.members.size(), 2u);
    EXPECT_EQ(archive.members[0].content, "upper");
    EXPECT_EQ(archive.members[1].content, "lower");
}

TEST(ZipWriter_Lifecycle, AfterFinalize_EveryCallRefused) {
    ZipWriter writer;
    add(writer, "a", "1");
    ASSERT_FALSE(finalized(writer).empty());
    for (const ZipError& refused :
         {error_of(writer.addFile("b", "2")), error_of(writer.finalize())}) {
        EXPECT_EQ(refused.message, spent_text);
        EXPECT_EQ(refused.code, 0);
    }
}

// A compressor that passes through to zlib but can fail on request.
struct compressor_fault {
    // The state is static because the seams hold plain function pointers; reset clears it at the
    // start of each test.
    static inline int init_result = Z_OK;
    static inline int fail_at_step = 0;  // 0: never
    static inline int fail_result = Z_OK;
    static inline const char* fail_message = nullptr;
    static inline int steps = 0;
    static inline int ends = 0;

    static void reset() {
        init_result = Z_OK;
        fail_at_step = 0;
        fail_result = Z_OK;
        fail_message = nullptr;
        steps = 0;
        ends = 0;
    }
    static int init(z_stream_s* stream) {
        // A failing init_result returns before zlib runs, so there is no stream to end.
        return init_result != Z_OK ? init_result : ZipWriter::zlib_compressor().init(stream);
    }
    static int step(z_stream_s* stream, int flush) {
        // Counts every deflate call the writer makes; the call whose number equals fail_at_step
        // returns fail_result and sets fail_message as the stream's msg.
        if (++steps == fail_at_step) {
            stream->msg = const_cast<char*>(fail_message);
            return fail_result;
        }
        return deflate(stream, flush);
    }
    static int end(z_stream_s* stream) {
        // Counted so that tests can see the stream was released exactly once.
        ++ends;
        return deflateEnd(stream);
    }
    static ZipWriter::Seams seams() {
        ZipWriter::Seams seams;
        seams.compressor = {&init, &step, &end};
        return seams;
    }
};

TEST(ZipWriter_Compressor, SetUpFails_ExactTextAndWriterSpent) {
    compressor_fault::reset();
    compressor_fault::init_result = Z_MEM_ERROR;
    ZipWriter writer(compressor_fault::seams());
    add(writer, "a", "abc");
    const ZipError failure = error_of(writer.finalize());
    EXPECT_EQ(failure.message, "CompressData: Failed to deflateInit2()!");
    EXPECT_EQ(failure.code, 0);
    // Set-up never succeeded, so end is never called.
    EXPECT_EQ(compressor_fault::ends, 0);
    EXPECT_EQ(error_of(writer.addFile("b", "")).message, spent_text);
    EXPECT_EQ(error_of(writer.finalize()).message, spent_text);
}

TEST(ZipWriter_Compressor, FailsMidStream_MessageCarriesTheCompressorsText) {
    struct row {
        int result;
        const char* message;
        const char* expected;
    };
    // With msg left null, the expected text is the prefix alone.
    const row rows[] = {
        {Z_BUF_ERROR, "buffer error", "CompressData: buffer error"},
        {Z_STREAM_ERROR, "stream error", "CompressData: stream error"},
        {Z_STREAM_ERROR, nullptr, "CompressData: "},
    };
    for (const row& r : rows) {
        compressor_fault::reset();
        // The third deflate call fails after the writer has already made two.
        compressor_fault::fail_at_step = 3;
        compressor_fault::fail_result = r.result;
        compressor_fault::fail_message = r.message;
        ZipWriter writer(compressor_fault::seams());
        add(writer, "random", vesk::util::testing::random_bytes(8 * 1024, 3));
        const ZipError failure = error_of(writer.finalize());
        EXPECT_EQ(failure.message, r.expected);
        EXPECT_EQ(failure.code, 0);
        EXPECT_EQ(compressor_fault::ends, 1) << "the failed stream is released once";
        EXPECT_EQ(error_of(writer.finalize()).message, spent_text);
    }
}

TEST(ZipWriter_Limits, SizesAndOffsets_RefusedBeforeTheyReachTheFieldLimit) {
    struct row {
        const char* what;
        std::uint64_t limit;
        std::vector<std::pair<std::string, std::string>> members;
        const char* expected;  // nullptr: the archive is written
    };
    const std::string random599 = vesk::util::testing::random_bytes(599, 4);
    // Traced with 33-byte members: three members would put the third local header at 66, two put
    // the directory at 66, and one member's directory is 46 + 1 = 47 bytes. With limit 48, the
    // largest of these values, 47, stays one below it. The 599 random bytes pass the content-size
    // check but must deflate to at least 600.
    const row rows[] = {
        {"compressed size",
         600,
         {{"r", random599}},
         "CompressData: compressed size must stay below 600 bytes without ZIP64!"},
        // Empty members named with one byte take 33 bytes each.
        {"local header offset",
         66,
         {{"a", ""}, {"b", ""}, {"c", ""}},
         "CompressData: local header offset must stay below 66 bytes without ZIP64!"},
        {"central directory offset",
         66,
         {{"a", ""}, {"b", ""}},
         "ZipWriter: central directory offset must stay below 66 bytes without ZIP64!"},
        {"central directory size",
         47,
         {{"a", ""}},
         "ZipWriter: central directory size must stay below 47 bytes without ZIP64!"},
        {"every value one below the limit", 48, {{"a", ""}}, nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        ZipWriter::Seams seams;
        // Lowering field_limit brings every size and offset check down to a few bytes.
        seams.field_limit = r.limit;
        ZipWriter writer(seams);
        for (const auto& [name, content] : r.members) {
            add(writer, name, content);
        }
        auto result = writer.finalize();
        if (r.expected == nullptr) {
            ASSERT_TRUE(std::holds_alternative<std::string>(result))
                << std::get<ZipError>(result).message;
            const walked_archive archive = walk_zip(std::get<std::string>(result));
            EXPECT_TRUE(archive.problems.empty()) << problems(archive);
        } else {
            const ZipError failure = error_of(result);
            EXPECT_EQ(failure.message, r.expected);
            EXPECT_EQ(failure.code, 0);
        }
        // Whether it succeeded or failed, finalize leaves the writer spent.
        EXPECT_EQ(error_of(writer.finalize()).message, spent_text);
    }
}

TEST(ZipWriter_Limits, ContentSize_RefusedWhenAdded) {
    ZipWriter::Seams seams;
    seams.field_limit = 200;
    ZipWriter writer(seams);
    // 199 is the largest size below the limit of 200, so it is kept; 200 reaches the limit.
    add(writer, "199", std::string(199, 'x'));
    const ZipError refused = error_of(writer.addFile("200", std::string(200, 'x')));
    EXPECT_EQ(refused.message, "ZipWriter: file size must stay below 200 bytes without ZIP64!");
    EXPECT_EQ(refused.code, 0);
    const walked_archive archive = walk_zip(finalized(writer));
    ASSERT_TRUE(archive.problems.empty()) << problems(archive);
    ASSERT_EQ(archive.members.size(), 1u);
}

TEST(ZipWriter_Limits, DefaultFieldLimit_IsAllOnesOf32Bits) {
    // 0xFFFFFFFF is the largest value a 32-bit ZIP field holds, and values must stay below it.
    EXPECT_EQ(ZipWriter::Seams{}.field_limit, 0xFFFFFFFFu);
}

TEST(ZipWriter_Limits, NameLength_65535BytesKept65536Refused) {
    ZipWriter writer;
    const std::string longest(65535, 'n');
    // 65535 is the largest length a 16-bit name-length field holds.
    add(writer, longest, "x");
    const ZipError refused = error_of(writer.addFile(std::string(65536, 'm'), "y"));
    EXPECT_EQ(refused.message, "ZipWriter: file name cannot be longer than 65535 bytes!");
    EXPECT_EQ(refused.code, 0);
    const walked_archive archive = walk_zip(finalized(writer));
    ASSERT_TRUE(archive.problems.empty()) << problems(archive);
    ASSERT_EQ(archive.members.size(), 1u);
    EXPECT_EQ(archive.members[0].name, longest);
}

TEST(ZipWriter_Limits, MemberCount_65534Kept65535thRefused) {
    ZipWriter writer;
    for (int i = 0; i < 65534; ++i) {
        // Empty contents keep 65534 members cheap; the next one is refused whatever its name.
        add(writer, std::to_string(i), "");
    }
    const ZipError refused = error_of(writer.addFile("one more", ""));
    EXPECT_EQ(refused.message, "ZipWriter: cannot add more than 65534 files without ZIP64!");
    EXPECT_EQ(refused.code, 0);
    // The archive of 65534 members is read back by the independent readers
    // in the host-only tests.
}

}  // namespace
