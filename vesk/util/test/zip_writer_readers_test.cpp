// Archives from ZipWriter read back by readers that share no code with it:
// Info-ZIP's `unzip -t` and python3's zipfile. Linux only (both run as host
// programs).
#include <vesk/util/zip_writer.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "zip_test_data.h"

namespace {

using vesk::util::ZipError;
using vesk::util::ZipWriter;
namespace stdfs = std::filesystem;

using members = std::vector<std::pair<std::string, std::string>>;

struct command_result {
    int status = -1;
    std::string output;
};

command_result run(const std::string& command) {
    command_result result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.output.append(buffer, got);
    }
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

void write_file(const stdfs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A scratch folder of this test program, removed at the end.
class scratch {
public:
    scratch() {
        std::string pattern = (stdfs::temp_directory_path() / "nollard-zip-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            folder_ = pattern;
        }
    }
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;
    ~scratch() {
        std::error_code ignored;
        stdfs::remove_all(folder_, ignored);
    }
    const stdfs::path& folder() const { return folder_; }

private:
    stdfs::path folder_;
};

// Checks one archive with python3's zipfile: testzip() finds nothing, the
// names come in insertion order with their bytes unchanged, every read()
// equals the content, and every member carries the header values the writer
// fixes. The expected members come as lines "<name hex> <content hex>" in the
// file beside the archive. Prints "OK" or the first difference.
const char* const zipfile_check = R"PY(
import sys, zipfile
archive = sys.argv[1]
with open(archive + ".expected") as f:
    expected = [tuple(bytes.fromhex(part) for part in (line.split(" ") + [""])[:2])
                for line in f.read().splitlines()]
with zipfile.ZipFile(archive) as z:
    bad = z.testzip()
    if bad is not None:
        sys.exit("testzip: " + bad)
    infos = z.infolist()
    if len(infos) != len(expected):
        sys.exit("count %d" % len(infos))
    for i, info in enumerate(infos):
        # Flag bit 11 is clear, so zipfile decoded the name as cp437.
        raw = info.orig_filename.encode("cp437")
        if raw != expected[i][0]:
            sys.exit("name %d: %r" % (i, raw))
        fields = (info.compress_type, info.flag_bits, info.create_version, info.create_system,
                  info.extract_version, info.date_time, info.extra, info.comment,
                  info.external_attr, info.internal_attr, info.volume)
        if fields != (8, 0, 0, 0, 20, (1980, 0, 0, 0, 0, 0), b"", b"", 0, 0, 0):
            sys.exit("fields %d: %r" % (i, fields))
        if z.read(info) != expected[i][1]:
            sys.exit("content %d differs" % i)
    if z.comment != b"":
        sys.exit("archive comment")
print("OK")
)PY";

// Debian's interpreter when there is one: a version manager's shim in front
// of it on the path can take seconds to start.
std::string python_program() {
    std::error_code ignored;
    return stdfs::exists("/usr/bin/python3", ignored) ? "/usr/bin/python3" : "python3";
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0xF]);
    }
    return text;
}

class ZipWriter_Readers : public ::testing::Test {
protected:
    // Writes the archive of `content` under `name` and checks it with both
    // readers (unzip only when it has members: it calls an empty archive a
    // warning).
    void check(const std::string& name, const members& content) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(scratch_.folder().empty());
        ZipWriter writer;
        for (const auto& [member, bytes] : content) {
            const auto added = writer.addFile(member, bytes);
            ASSERT_TRUE(std::holds_alternative<bool>(added)) << std::get<ZipError>(added).message;
        }
        auto result = writer.finalize();
        ASSERT_TRUE(std::holds_alternative<std::string>(result))
            << std::get<ZipError>(result).message;
        const stdfs::path archive = scratch_.folder() / (name + ".zip");
        write_file(archive, std::get<std::string>(result));
        std::string expected;
        for (const auto& [member, bytes] : content) {
            expected += hex(member) + " " + hex(bytes) + "\n";
        }
        write_file(archive.string() + ".expected", expected);

        const stdfs::path script = scratch_.folder() / "check.py";
        write_file(script, zipfile_check);
        const command_result python =
            run(python_program() + " '" + script.string() + "' '" + archive.string() + "'");
        EXPECT_EQ(python.status, 0) << python.output;
        EXPECT_EQ(python.output, "OK\n");

        if (!content.empty()) {
            const command_result unzip = run("unzip -t '" + archive.string() + "'");
            EXPECT_EQ(unzip.status, 0) << unzip.output;
            EXPECT_NE(unzip.output.find("No errors detected"), std::string::npos) << unzip.output;
        }
    }

    scratch scratch_;
};

TEST_F(ZipWriter_Readers, ArchivesOfManyShapes_ReadWithoutErrors) {
    using vesk::util::testing::random_bytes;
    using vesk::util::testing::text_bytes;
    check("one-small", {{"a.txt", "abc"}});
    check("none", {});
    check("empty-member", {{"empty.txt", ""}});
    check("case", {{"A", "upper"}, {"a", "lower"}});
    check("mixed", {{"vesktessaro_1_agent_purple_screen_sample.dmp", random_bytes(64 * 1024, 5)},
                    {"zeros.bin", std::string(1024 * 1024, '\0')},
                    {"vesktessaro_1_purple_screen_inmemory.log", text_bytes(300 * 1024, 6)},
                    {"empty", ""},
                    {"tiny", "z"}});
    check("utf8-name", {{"d\xC3\xBCmp \xE2\x82\xAC.txt", "named in UTF-8"}});
    members many;
    for (int i = 0; i < 300; ++i) {
        many.emplace_back("member-" + std::to_string(i),
                          text_bytes(static_cast<std::size_t>(i * 7), i));
    }
    check("many", many);
}

TEST_F(ZipWriter_Readers, MaximumMemberCount_ReadWithoutErrors) {
#if defined(__SANITIZE_THREAD__)
    // One compressor set-up per member, each a handful of large allocations:
    // a minute under ThreadSanitizer's allocator for a test that has no
    // threads. The other presets run it.
    GTEST_SKIP() << "format test with no threads, too slow under ThreadSanitizer";
#endif
    members most;
    for (int i = 0; i < 65534; ++i) {
        most.emplace_back(std::to_string(i), i % 1000 == 0 ? std::to_string(i) : std::string());
    }
    check("most-members", most);
}

}  // namespace
