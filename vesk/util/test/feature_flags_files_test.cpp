/*
 * Tests, on Windows, the two loaders that fill a features set from files. list_loader reads
 * vesk_features.cfg list files, walking from the executable's folder up to the root. json_loader
 * reads a features_cache.json document whose "featureFlags" array switches flags on, and it runs
 * after the list files so it can override them. The tests build trees in temp folders and
 * sometimes map one to a drive letter of its own so that the walk ends at the tree. They swap in
 * existence-query functions through globals, because the loader takes a plain function pointer.
 * They compare reports through log_capture, or make reporting fail with failing_logger to show
 * that nothing throws.
 */
#include <vesk/util/feature_flags_loader.h>

#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include <vesk/filesystem/operations.h>
#include <vesk/filesystem/path.h>
#include <vesk/util/executable_path.h>
#include <vesk/util/platform_win.h>

#include <nollard/testing/failing_logger.h>
#include <nollard/testing/log_capture.h>
#include <nollard/testing/win_test_support.h>

namespace {

using nollard::testing::log_capture;
using nollard::testing::scoped_wine_drive;
using nollard::testing::temp_folder;
using nollard::testing::write_bytes;
using vesk::util::feature_flags::features;
using vesk::util::feature_flags::json_loader;
using vesk::util::feature_flags::list_file_name;
using vesk::util::feature_flags::list_loader;
using vesk::util::feature_flags::max_flag_document_size;

// Returns a fixed executable path, so a test chooses the folder where the walk starts. This can be
// a path on a mapped drive, or an empty string.
class fake_provider : public vesk::util::process::IExecutablePathProvider {
public:
    explicit fake_provider(std::wstring path) : path_(std::move(path)) {}
    std::wstring get() const override { return path_; }

private:
    std::wstring path_;
};

// Converts UTF-16 paths to the UTF-8 strings that load_path, json_loader::load and the log texts
// use.
std::string utf8(const std::wstring& text) {
    // Three bytes per UTF-16 unit is enough. A unit in the basic plane takes at most three bytes,
    // and a surrogate pair takes two units but only four bytes. The extra byte leaves room to
    // spare.
    std::string result(text.size() * 3 + 1, '\0');
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                            static_cast<int>(result.size()), nullptr, nullptr);
    // The buffer is trimmed to the count of bytes written. If the conversion fails,
    // WideCharToMultiByte returns 0 and the result is empty.
    result.resize(static_cast<std::size_t>(length));
    return result;
}

// The tree holds list files in the root, in a and in a\b. All three set beta, and each sets one
// key of its own. Because the walk goes from a\b up to the root and a later value replaces an
// earlier one, the root's beta=off survives. The a\b file also shows that CRLF line ends, spaces
// around '=' and an upper-case value are accepted.
TEST(FeatureFlagFiles, FolderTree_IsReadFromTheExecutablesFolderUpToTheRootWhichWins) {
    const temp_folder tree;
    CreateDirectoryW((tree.wide() + L"\\a").c_str(), nullptr);
    CreateDirectoryW((tree.wide() + L"\\a\\b").c_str(), nullptr);
    write_bytes(tree.wide() + L"\\vesk_features.cfg", "beta=off\nroot_only=1\n");
    write_bytes(tree.wide() + L"\\a\\vesk_features.cfg", "beta=on\nmiddle=yes\n");
    write_bytes(tree.wide() + L"\\a\\b\\vesk_features.cfg", "beta=1\r\nexe_folder = TRUE\r\n");
    write_bytes(tree.wide() + L"\\features_cache.json", R"({"featureFlags": ["beta"]})");

    // Mapping the tree to its own drive makes the tree's folder that drive's root, so the walk
    // stops there instead of going on into the real disk's folders.
    const scoped_wine_drive drive(tree.wide());
    if (!drive.ok()) {
        GTEST_SKIP() << "no drive letter of our own (not under Wine, or none free)";
    }
    features flags;
    log_capture log;
    // Only list files are read here; features_cache.json in the root is left to json_loader below.
    list_loader(flags, list_file_name).load(fake_provider(drive.root() + L"a\\b\\app.exe"));
    EXPECT_FALSE(flags.is_enabled("beta", true)) << "the root's file is read last";
    EXPECT_TRUE(flags.is_enabled("exe_folder", false));
    EXPECT_TRUE(flags.is_enabled("middle", false));
    EXPECT_TRUE(flags.is_enabled("root_only", false));
    // Reading three list files and finding no files in the levels above reports nothing.
    EXPECT_EQ(log.text(), "");

    // The document is loaded after the lists, so its "beta" entry overrides the root's beta=off.
    json_loader(flags).load(utf8(drive.root() + L"features_cache.json"));
    EXPECT_TRUE(flags.is_enabled("beta", false)) << "the document switches the flag back on";
}

// Calling load() with no provider starts the walk beside the running test program. The file
// written there must be picked up from there.
TEST(FeatureFlagFiles, ListFileBesideTheRealExecutable_TakesEffect) {
    const std::string folder =
        vesk::util::process::executable_directory(vesk::util::process::WinExecutablePathProvider());
    ASSERT_FALSE(folder.empty());
    const std::wstring file = vesk::util::platform::utf8_to_wide(folder) + L"\\vesk_features.cfg";
    write_bytes(file, "flag_beside_the_test_program=yes\n");
    features flags;
    list_loader(flags, list_file_name).load();
    // The file is removed right after the load, so it cannot leak into later tests whose walks
    // pass through the same folder.
    DeleteFileW(file.c_str());
    EXPECT_TRUE(flags.is_enabled("flag_beside_the_test_program", false));
}

// Neither "." nor "" nor an empty executable path makes the loader read anything. The current
// directory is moved to the tree first, so a loader that resolved a relative path would find
// beta=1 there.
TEST(FeatureFlagFiles, RelativeOrEmptyFolder_ReadsNothing) {
    const temp_folder tree;
    write_bytes(tree.wide() + L"\\vesk_features.cfg", "beta=1\n");
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    SetCurrentDirectoryW(tree.wide().c_str());
    features flags;
    list_loader(flags, list_file_name).load_path(".", true);
    list_loader(flags, list_file_name).load_path("", true);
    list_loader(flags, list_file_name).load(fake_provider(L""));
    // The original current directory is restored before the check, so later tests do not run
    // inside the temporary tree.
    SetCurrentDirectoryW(current);
    EXPECT_FALSE(flags.has_value("beta"));
}

// The file system's query of the folder being walked fails (a failure other
// than "not found", which the real file system cannot be made to give); the
// other folders are asked the file system itself.
std::string g_failing_file;
// Fails the query only for the one file named in g_failing_file, with access denied. It is a plain
// function, so the file it fails on comes from a global rather than a capture.
bool exists_failing_for_one_file(const std::string& file, std::error_code& ec) {
    if (file == g_failing_file) {
        ec = std::error_code(ERROR_ACCESS_DENIED, std::system_category());
        return false;
    }
    return vesk::filesystem::exists(vesk::filesystem::path(file), ec);
}

TEST(FeatureFlagFiles, FailedExistenceQuery_IsLoggedAndTheWalkGoesOn) {
    const temp_folder tree;
    CreateDirectoryW((tree.wide() + L"\\a").c_str(), nullptr);
    write_bytes(tree.wide() + L"\\a\\vesk_features.cfg", "alpha=1\n");
    write_bytes(tree.wide() + L"\\vesk_features.cfg", "beta=1\n");
    g_failing_file = utf8(tree.wide() + L"\\a\\vesk_features.cfg");
    features flags;
    log_capture log;
    // true lets the walk go on from a to its parent. The expectations on alpha and beta show that
    // one folder's failed query is logged and skipped, not fatal.
    list_loader(flags, list_file_name, &exists_failing_for_one_file)
        .load_path(utf8(tree.wide() + L"\\a"), true);
    EXPECT_FALSE(flags.has_value("alpha")) << "its folder's query failed";
    EXPECT_TRUE(flags.is_enabled("beta", false)) << "the walk went on to the parent";
    EXPECT_EQ(log.text(),
              "error|vesk::util::feature_flags::list_loader::load_path|Error when checking if the "
              "file exists: " +
                  std::error_code(ERROR_ACCESS_DENIED, std::system_category()).message() + "\n");
}

// Files larger than any real flag document are not read: one line names the
// file and its size, and the flag they hold is not set; one byte less is
// read as usual.
TEST(FeatureFlagFiles, DocumentsOverTheBound_NotReadAndLoggedWithTheirSize) {
    // Each of the two loaders is run at exactly the bound and at one byte over it. For example, a
    // list file of bound bytes sets beta and logs nothing, while one of bound + 1 bytes sets
    // nothing and logs one line with both numbers.
    const std::size_t bound = vesk::util::feature_flags::max_flag_document_size;
    const std::string json_start = R"({"featureFlags": ["beta"]})";
    const struct {
        const wchar_t* name;
        std::string start;
        char padding;
        const char* function;
    } kinds[] = {
        {L"vesk_features.cfg", "beta=1\n", '\n', "list_loader::load_path"},
        {L"features_cache.json", json_start, ' ', "json_loader::load"},
    };
    for (const auto& kind : kinds) {
        // The starting text is padded, with newlines for a list file and spaces for JSON. Padding
        // stays harmless to each format, so only the size decides the outcome.
        for (const std::size_t size : {bound, bound + 1}) {
            const temp_folder tree;
            const std::wstring file = tree.wide() + L"\\" + kind.name;
            std::string text = kind.start;
            text.resize(size, kind.padding);
            write_bytes(file, text);
            features flags;
            log_capture log;
            // The padding character also picks the loader. A space marks the JSON case.
            if (kind.padding == ' ') {
                json_loader(flags).load(utf8(file));
            } else {
                list_loader(flags, list_file_name).load_path(utf8(tree.wide()), false);
            }
            // The size must be strictly greater than the bound to be refused; the bound itself is
            // accepted.
            const bool over = size > bound;
            EXPECT_EQ(flags.has_value("beta"), !over) << kind.function << " " << size;
            const std::string expected =
                over ? "error|vesk::util::feature_flags::" + std::string(kind.function) +
                           "|Not reading feature flags from '" + utf8(file) + "': it holds " +
                           std::to_string(size) + " bytes, more than the " + std::to_string(bound) +
                           " a flag file may hold\n\n"
                     : std::string();
            EXPECT_EQ(log.text(), expected) << kind.function << " " << size;
        }
    }
}

// The files the walk asks about, in order; the file system answers.
std::vector<std::string> g_asked_files;
// Records each file the walk asks about before asking the real file system, so the test can check
// the order and count of queries.
bool exists_recorded(const std::string& file, std::error_code& ec) {
    g_asked_files.push_back(file);
    return vesk::filesystem::exists(vesk::filesystem::path(file), ec);
}

// The walk ends at the root, whose list file it reads once: an oversized one
// there is logged once.
TEST(FeatureFlagFiles, OversizedListFileInTheRoot_IsReadAndLoggedOnce) {
    const temp_folder tree;
    CreateDirectoryW((tree.wide() + L"\\a").c_str(), nullptr);
    std::string text = "beta=1\n";
    text.resize(max_flag_document_size + 1, '\n');
    write_bytes(tree.wide() + L"\\vesk_features.cfg", text);
    const scoped_wine_drive drive(tree.wide());
    if (!drive.ok()) {
        GTEST_SKIP() << "no drive letter of our own (not under Wine, or none free)";
    }
    const std::string root = utf8(drive.root());
    features flags;
    g_asked_files.clear();
    log_capture log;
    // The walk starts in a and ends at the drive root. The expectation checks that the root's list
    // file is queried exactly once and that its oversize report appears once.
    list_loader(flags, list_file_name, &exists_recorded)
        .load(fake_provider(drive.root() + L"a\\app.exe"));
    EXPECT_EQ(g_asked_files, (std::vector<std::string>{root + "a\\vesk_features.cfg",
                                                       root + "vesk_features.cfg"}));
    EXPECT_EQ(log.text(),
              "error|vesk::util::feature_flags::list_loader::load_path|Not reading "
              "feature flags from '" +
                  root + "vesk_features.cfg': it holds " + std::to_string(text.size()) +
                  " bytes, more than the " + std::to_string(max_flag_document_size) +
                  " a flag file may hold\n\n");
    EXPECT_FALSE(flags.has_value("beta"));
}

// The line that names an oversized document is written as the loaders'
// other failure reports are: should writing it fail (memory runs short),
// the line is lost and the start-up goes on.
TEST(FeatureFlagFiles, OversizedDocumentsWhileLoggingFails_NothingLeavesTheLoaders) {
    // Both files are one byte over the bound, so each loader takes its oversize path while
    // failing_logger makes every report fail.
    const temp_folder tree;
    std::string list = "beta=1\n";
    list.resize(max_flag_document_size + 1, '\n');
    write_bytes(tree.wide() + L"\\vesk_features.cfg", list);
    std::string document = R"({"featureFlags": ["beta"]})";
    document.resize(max_flag_document_size + 1, ' ');
    write_bytes(tree.wide() + L"\\features_cache.json", document);
    features flags;
    const nollard::testing::failing_logger logger;
    EXPECT_NO_THROW(list_loader(flags, list_file_name).load_path(utf8(tree.wide()), false));
    EXPECT_NO_THROW(json_loader(flags).load(utf8(tree.wide() + L"\\features_cache.json")));
    EXPECT_FALSE(flags.has_value("beta"));
}

// A missing path and an empty path are both reported as not existing, each quoted in its own line.
TEST(FeatureFlagFiles, MissingDocument_IsLoggedAsMissing) {
    const temp_folder tree;
    const std::string missing = utf8(tree.wide()) + "\\features_cache.json";
    features flags;
    log_capture log;
    json_loader(flags).load(missing);
    json_loader(flags).load("");
    EXPECT_EQ(
        log.text(),
        "error|vesk::util::feature_flags::json_loader::load|Cannot load json features flags! '" +
            missing +
            "' does not exist!\n\n"
            "error|vesk::util::feature_flags::json_loader::load|Cannot load json features "
            "flags! '' does not exist!\n\n");
}

// An empty document is a parse error, and the flags the list file set stay as they were.
TEST(FeatureFlagFiles, EmptyDocument_LogsTheParseErrorAndKeepsTheListFlags) {
    const temp_folder tree;
    write_bytes(tree.wide() + L"\\vesk_features.cfg", "gamma=1\n");
    write_bytes(tree.wide() + L"\\features_cache.json", "");
    features flags;
    list_loader(flags, list_file_name).load_path(utf8(tree.wide()), false);
    // The capture starts after the list load, so only json_loader's report is compared.
    log_capture log;
    json_loader(flags).load(utf8(tree.wide() + L"\\features_cache.json"));
    EXPECT_TRUE(flags.is_enabled("gamma", false));
    // rfind(prefix, 0) == 0 is a starts-with test. The parser's own message after "Error: " is not
    // pinned.
    EXPECT_EQ(log.text().rfind("error|vesk::util::feature_flags::json_loader::load|Error occurred "
                               "while parsing json:\n\nError: ",
                               0),
              0u)
        << log.text();
}

// Well-formed documents the loader cannot take as they stand: a number
// beyond the range of a double (the JSON library's range error, not its parse
// error) is a document that cannot be parsed; an element nested half a
// million deep (as deep as a document of the size that is read allows) is
// skipped and named by its kind, never written out level by level.
// Neither escapes the loader nor costs the list-file flags.
TEST(FeatureFlagFiles, OddDocuments_NoErrorEscapesAndTheListFlagsStay) {
    // 1e500 is valid JSON but overflows a double. The expected report shows it handled as an
    // unparsable document, with no flags set.
    const std::string number = R"({"featureFlags":["ok"],"ttl":1e500})";
    // Half a million '[' then as many ']' form one deeply nested array element. The test expects
    // it skipped as "an array" while "ok" and "beta" around it are still set.
    const std::string nested = R"({"featureFlags":["ok",)" + std::string(500'000, '[') +
                               std::string(500'000, ']') + R"(,"beta"]})";
    const std::string function = "error|vesk::util::feature_flags::json_loader::load|";
    const struct {
        const std::string& text;
        bool flags_set;
        std::string log_start;
    } cases[] = {
        {number, false,
         function + "Error occurred while parsing json:\n" + number +
             "\nError: [json.exception.out_of_range.406] number overflow parsing '1e500'"},
        {nested, true, function + "Skipping a feature flag that is not a string: an array\n\n"},
    };
    for (const auto& c : cases) {
        const temp_folder tree;
        write_bytes(tree.wide() + L"\\vesk_features.cfg", "gamma=1\n");
        write_bytes(tree.wide() + L"\\features_cache.json", c.text);
        features flags;
        list_loader(flags, list_file_name).load_path(utf8(tree.wide()), false);
        log_capture log;
        EXPECT_NO_THROW(json_loader(flags).load(utf8(tree.wide() + L"\\features_cache.json")));
        EXPECT_TRUE(flags.is_enabled("gamma", false));
        EXPECT_EQ(flags.has_value("ok"), c.flags_set);
        EXPECT_EQ(flags.has_value("beta"), c.flags_set);
        const std::string text = log.text();
        EXPECT_EQ(text.rfind(c.log_start, 0), 0u) << text.substr(0, 300);
    }
}

// The bytes include CR, LF and a NUL, so the file must come back byte for byte with no line-end
// translation and no stop at NUL. A missing file gives an empty string.
TEST(FeatureFlagFiles, ReadFileToString_GivesBytesOrNothing) {
    const temp_folder tree;
    // The length argument keeps the embedded NUL, which a plain literal constructor would cut off.
    const std::string bytes("a\r\nb\0c", 6);
    write_bytes(tree.wide() + L"\\f.bin", bytes);
    EXPECT_EQ(vesk::util::feature_flags::read_file_to_string(utf8(tree.wide() + L"\\f.bin")),
              bytes);
    EXPECT_EQ(vesk::util::feature_flags::read_file_to_string(utf8(tree.wide() + L"\\none")), "");
}

}  // namespace
