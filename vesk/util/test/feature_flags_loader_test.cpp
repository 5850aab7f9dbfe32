/*
 * Tests the text-level parsing behind the loaders, without touching files. list_loader::match_line
 * parses one list line into a key and a boolean, and is checked against a table, against random
 * lines and against std::regex running the same list_line_format as an oracle. parse_bool maps
 * value words to true or false. load_stream handles whole texts, including megabyte lines and CRLF
 * ends. json_loader::load_text covers the document's accepted shapes, ignored shapes, parse
 * errors, skipped non-string elements and the shortening of long reports. failing_logger shows
 * that a failing report escapes neither loader.
 */
#include <vesk/util/feature_flags_loader.h>

#include <random>
// GCC 12 warns inside <regex>'s own std::function use when optimising.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <nollard/testing/failing_logger.h>
#include <nollard/testing/log_capture.h>

namespace {

using vesk::util::feature_flags::features;
using vesk::util::feature_flags::json_loader;
using vesk::util::feature_flags::list_line_format;
using vesk::util::feature_flags::list_loader;

// The line grammar run by the standard library's matcher, as an oracle for
// lines short enough for it.
std::optional<vesk::util::feature_flags::list_line> oracle(const std::string& line) {
    // The pattern is compiled once and matched case-insensitively. Group 1 is the key, and group 2
    // is the value word, which parse_bool turns into the boolean.
    static const std::regex format(list_line_format, std::regex::ECMAScript | std::regex::icase);
    std::smatch match;
    if (!std::regex_match(line, match, format)) {
        return std::nullopt;
    }
    return vesk::util::feature_flags::list_line{match[1].str(),
                                                list_loader::parse_bool(match[2].str())};
}

// Feeds text through load_stream. Each matching line sets one flag, and a later line for the same
// key replaces an earlier one.
void load_lines(features& flags, const std::string& text) {
    std::istringstream stream(text);
    list_loader(flags, "unused").load_stream(stream);
}

// Each row is checked against both match_line and the oracle. Among the rows, keys of two or more
// characters with inner spaces, dots or underscores match. A leading blank, a one-character key, a
// leading underscore, a trailing dot, a tab inside the key, a second '=', a trailing comment, an
// unknown value word and a non-ASCII byte do not.
TEST(ListLoaderLine, Table_MatchesTheGrammarAndItsOracle) {
    const struct {
        const char* line;
        bool matches;
        const char* key;
        bool value;
    } cases[] = {
        {"beta=1", true, "beta", true},
        {"beta = Yes", true, "beta", true},
        {"beta\t=\toff\t", true, "beta", false},
        {"QX_support_enabled=TRUE", true, "QX_support_enabled", true},
        {"my key=on", true, "my key", true},
        {"beta=1\r", true, "beta", true},
        {"a.b_c=No", true, "a.b_c", false},
        {"BETA=false", true, "BETA", false},
        {"42=0", true, "42", false},
        {" beta=1", false, "", false},
        {"beta=2", false, "", false},
        {"beta=enabled", false, "", false},
        {"b=1", false, "", false},
        {"beta=1 #x", false, "", false},
        {"beta.=1", false, "", false},
        {"_beta=1", false, "", false},
        {"beta==1", false, "", false},
        {"be=ta=1", false, "", false},
        {"be\tta=1", false, "", false},
        {"# beta=1", false, "", false},
        {"beta", false, "", false},
        {"=1", false, "", false},
        {"", false, "", false},
        {"b\xC3\xA9ta=1", false, "", false},
    };
    for (const auto& c : cases) {
        const auto got = list_loader::match_line(c.line);
        const auto expected = oracle(c.line);
        ASSERT_EQ(got.has_value(), c.matches) << "line '" << c.line << "'";
        ASSERT_EQ(expected.has_value(), c.matches) << "oracle disagrees on '" << c.line << "'";
        if (c.matches) {
            EXPECT_EQ(got->key, c.key);
            EXPECT_EQ(got->value, c.value) << c.line;
        }
    }
}

// Short random lines are built from a small alphabet rich in separators and value words, so both
// matching and near-miss lines come up often. The fixed seed makes any failing line reproducible.
TEST(ListLoaderLine, RandomLines_AgreeWithTheOracle) {
    const std::string alphabet = "aZ09 ._=\t\r\v#-yesnofftrue1";
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::size_t> length(0, 24);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    const char* templates[] = {"", "beta", "ab", "x y"};
    // 20000 lines, each a template prefix plus 0 to 24 random characters. Lines stay at most 27
    // characters, short enough for std::regex.
    for (int i = 0; i < 20000; ++i) {
        std::string line = templates[i % 4];
        const std::size_t n = length(random);
        for (std::size_t k = 0; k < n; ++k) {
            line.push_back(alphabet[pick(random)]);
        }
        const auto got = list_loader::match_line(line);
        const auto expected = oracle(line);
        ASSERT_EQ(got.has_value(), expected.has_value()) << "line '" << line << "'";
        if (got) {
            EXPECT_EQ(got->key, expected->key) << line;
            EXPECT_EQ(got->value, expected->value) << line;
        }
    }
}

// parse_bool is case-insensitive and gives false for any word it does not know, including "" and
// "2". Rejecting such values is left to the line grammar.
TEST(ListLoaderLine, ParseBool_Table) {
    for (const char* yes : {"true", "TRUE", "1", "yes", "Yes", "on", "oN"}) {
        EXPECT_TRUE(list_loader::parse_bool(yes)) << yes;
    }
    for (const char* no : {"false", "0", "no", "off", "OFF", "", "2", "enabled"}) {
        EXPECT_FALSE(list_loader::parse_bool(no)) << no;
    }
}

// A 1 MiB key is accepted, while 1 MiB of leading blanks and a 1 MiB value that is not a value
// word are rejected. None of these exhausts the stack, and the delta line after them is still
// read.
TEST(ListLoaderStream, MegabyteLines_AreMatchedWithoutExhaustingTheStack) {
    features flags;
    const std::string long_key(1 << 20, 'k');
    std::string text = long_key + "=1\n";
    text += std::string(1 << 20, ' ') + "beta=1\n";       // leading blanks: skipped
    text += "gamma=" + std::string(1 << 20, 'x') + "\n";  // no value word: skipped
    text += "delta=on\n";
    load_lines(flags, text);
    EXPECT_TRUE(flags.is_enabled(long_key, false));
    EXPECT_FALSE(flags.has_value("beta"));
    EXPECT_FALSE(flags.has_value("gamma"));
    EXPECT_TRUE(flags.is_enabled("delta", false));
}

// The same lines with LF and CRLF ends must give the same flags. beta=off comes after beta=1 and
// wins, "Beta" is a separate key, and the "# note" line sets no flag.
TEST(ListLoaderStream, WindowsLineEnds_SetTheSameFlagsAndTheLastLineWins) {
    const std::string lines[] = {"beta=1", "# note", "gamma = yes", "beta=off", "Beta=on"};
    std::string unix_text;
    std::string windows_text;
    for (const std::string& line : lines) {
        unix_text += line + "\n";
        windows_text += line + "\r\n";
    }
    for (const std::string& text : {unix_text, windows_text}) {
        features flags;
        load_lines(flags, text);
        EXPECT_FALSE(flags.is_enabled("beta", true));
        EXPECT_TRUE(flags.is_enabled("Beta", false));
        EXPECT_TRUE(flags.is_enabled("gamma", false));
        EXPECT_FALSE(flags.has_value("# note"));
    }
}

// Each string in "featureFlags" turns its flag on even if the list set it off. Keys the document
// does not name, and members other than "featureFlags", leave flags untouched.
TEST(JsonLoaderText, FeatureFlags_SwitchOnButNeverOff) {
    features flags;
    load_lines(flags, "beta=0\ngamma=1\n");
    nollard::testing::log_capture log;
    json_loader(flags).load_text(
        R"({"other": 1, "featureFlags": ["beta", "device_enabled.", "delta"]})");
    EXPECT_TRUE(flags.is_enabled("beta", false)) << "the document wins over the list";
    EXPECT_TRUE(flags.is_enabled("gamma", false)) << "a key the document leaves alone stays";
    EXPECT_TRUE(flags.is_enabled("device_enabled.", false));
    EXPECT_TRUE(flags.is_enabled("delta", false));
    EXPECT_EQ(log.text(), "");
}

// A top-level array, a "featureFlags" object or string, a differently cased member name and a bare
// number are all valid JSON. None of them sets anything or logs anything.
TEST(JsonLoaderText, OtherShapes_SetNothingAndLogNothing) {
    for (const char* text :
         {R"(["beta"])", R"({"featureFlags": {"beta": true}})", R"({"featureflags": ["beta"]})",
          R"({"featureFlags": "beta"})", "42"}) {
        features flags;
        nollard::testing::log_capture log;
        json_loader(flags).load_text(text);
        EXPECT_FALSE(flags.has_value("beta")) << text;
        EXPECT_EQ(log.text(), "") << text;
    }
}

// Empty text, a trailing comment and a broken object all fail to parse. The report quotes the text
// before the library's parse_error message, and the flags the list set stay.
TEST(JsonLoaderText, TextThatIsNotJson_LogsItWithTheErrorAndKeepsTheListFlags) {
    for (const std::string text : {"", "{\"featureFlags\": [\"beta\"]} // comment", "{oops"}) {
        features flags;
        load_lines(flags, "gamma=1\n");
        nollard::testing::log_capture log;
        json_loader(flags).load_text(text);
        EXPECT_TRUE(flags.is_enabled("gamma", false));
        EXPECT_FALSE(flags.has_value("beta"));
        const std::string expected_start =
            "error|vesk::util::feature_flags::json_loader::load|Error occurred while parsing "
            "json:\n" +
            text + "\nError: [json.exception.parse_error.";
        EXPECT_EQ(log.text().rfind(expected_start, 0), 0u) << log.text();
    }
}

// Elements that are not strings are skipped and counted in one line, which
// describes the first: a scalar as written, an array or object by its kind.
TEST(JsonLoaderText, NonStringElements_SkippedAndCountedInOneLine) {
    // 100000 alternating null and 7 elements between two strings. Index 0 is even, so the first
    // skipped element is null. One line reports the count, and both strings are still set.
    std::string many = R"({"featureFlags": ["beta")";
    for (int i = 0; i < 100'000; ++i) {
        many += i % 2 == 0 ? ",null" : ",7";
    }
    many += R"(, "gamma"]})";
    const std::string where = "error|vesk::util::feature_flags::json_loader::load|";
    const struct {
        std::string text;
        std::string log;
    } cases[] = {
        {R"({"featureFlags": ["beta", 7, "gamma"]})",
         where + "Skipping a feature flag that is not a string: 7\n\n"},
        {R"({"featureFlags": ["beta", {"k": [1]}, "gamma"]})",
         where + "Skipping a feature flag that is not a string: an object\n\n"},
        {R"({"featureFlags": ["beta", [["x"]], 7, null, {"k": [1]}, "gamma"]})",
         where + "Skipping 4 feature flags that are not strings, the first: an array\n\n"},
        {many, where + "Skipping 100000 feature flags that are not strings, the first: null\n\n"},
    };
    for (const auto& c : cases) {
        features flags;
        nollard::testing::log_capture log;
        EXPECT_NO_THROW(json_loader(flags).load_text(c.text));
        EXPECT_TRUE(flags.is_enabled("beta", false)) << c.log;
        EXPECT_TRUE(flags.is_enabled("gamma", false)) << c.log;
        EXPECT_EQ(log.text(), c.log);
    }
}

// The parse-error line quotes the document and the parser's message, which
// quotes the token it stopped at: of a large document only the start of each.
TEST(JsonLoaderText, LargeTextThatIsNotJson_LogsOnlyTheStartOfIt) {
    // The text is 19 bytes of prefix plus 4 << 20 = 4194304 bytes, 4194323 in all. The report
    // keeps its first 1024 bytes followed by "... (4194323 bytes in all)" and stays under 4096
    // bytes.
    const std::string text = R"({"featureFlags": [")" + std::string(4 << 20, 'a');
    features flags;
    nollard::testing::log_capture log;
    json_loader(flags).load_text(text);
    const std::string line = log.text();
    const std::string expected_start =
        "error|vesk::util::feature_flags::json_loader::load|Error occurred while parsing json:\n" +
        text.substr(0, 1024) + "... (" + std::to_string(text.size()) +
        " bytes in all)\nError: [json.exception.parse_error.";
    EXPECT_EQ(line.rfind(expected_start, 0), 0u) << line.substr(0, 1200);
    EXPECT_LT(line.size(), 4096u) << "the whole line is " << line.size() << " bytes";
    // A second " bytes in all)" right before the report's end shows that the parser's message,
    // which quotes the unfinished token, is cut the same way.
    EXPECT_NE(line.find(" bytes in all)\n\n"), std::string::npos) << "the parser's message cut too";
}

// While every report fails, neither the parse error nor the skipped 7 makes load_text throw, and
// "beta" is still set.
TEST(JsonLoaderText, ReportOfAParseErrorFails_NothingLeavesTheLoader) {
    features flags;
    const nollard::testing::failing_logger logger;
    EXPECT_NO_THROW(json_loader(flags).load_text("{oops"));
    EXPECT_NO_THROW(json_loader(flags).load_text(R"({"featureFlags": [7, "beta"]})"));
    EXPECT_TRUE(flags.is_enabled("beta", false)) << "the flags before a failed line stay";
}

}  // namespace
