// GCC 12 reports the state copies inside <regex> as maybe-uninitialized when
// sanitizers are on (a false positive of the compiler). The pragma must come
// before every include so that it covers the library's lines.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vesk/sentry/anonymize.h>

#include <nollard/testing/log_capture.h>

namespace {

using namespace vesk::crash_reporting::sentry;

TEST(Anonymize, Table_EachPassReplacesWhatItShould) {
    struct row {
        const char* input;
        const char* expected;
    };
    const row rows[] = {
        {"User password x\nnext", "User [line clipped after 'password']\nnext"},
        {"TOKEN abc", "[line clipped after 'TOKEN']"},
        {"a Username: bob\r\nb token=1",
         "a [line clipped after 'Username']\r\nb [line clipped after 'token']"},
        {"Sat Dec 13 2026 4242 10:11:12.123 1.5 2.25 MYPC started",
         "Sat Dec 13 2026 4242 10:11:12.123 1.5 2.25 [machine-name] started"},
        {"see <b>bold</b>", "see <html_tag_removed>bold<html_tag_removed>"},
        {"cannot open C:\\Users\\bob\\file.txt now", "cannot open path#584ce63ea8535471"},
        {"C:\\a\\b.txt;C:\\a\\b.txt", "path#ff2f5eaf40a044cf;path#ff2f5eaf40a044cf"},
        {"C:\\f2800", "path#666403ce6a6d094"},  // a hash with a leading zero nibble
        {"ratio 3:2 and 5:\\ only", "ratio 3:2 and 5:\\ only"},
        // Names in other scripts: every byte from 0x80 up counts as a word
        // character of a path, so the whole name is hashed.
        {"open C:\\Users\\Ólafur\\doc.txt", "open path#11b62dc321587f5a"},
        {"C:\\Users\\Jörg\\x", "path#2eabceb832522070"},
        {"in C:\\Users\\Jörg, then C:\\Users\\Jörg\\",
         "in path#6b991f62d60bbfe4, then path#6b991f62d60bbfe4\\"},
        {"D:\\Пользователи\\Иван\\файл.txt", "path#422dccd8a4e4aae0"},
        {"C:\\ユーザー\\太郎\\メモ.txt", "path#4913604cb322e419"},
        {"/Users/someone/docs", "/Users/<name>/docs"},
        {"home /Users/someone", "home /Users/<name>/"},
        {"mail jo.doe@example.org now", "mail anonymized@example.com now"},
        // The A-z range also admits [ \ ] ^ _ and the backtick.
        {"to jo^h`n@ma_il.com.", "to anonymized@example.com."},
        {"nothing to hide", "nothing to hide"},
        {"", ""},
    };
    for (const row& r : rows) {
        EXPECT_EQ(anonymize(r.input), r.expected) << "input: " << r.input;
    }
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// What the anonymiser writes for one path: "path#" and the path's hash.
std::string hashed(const std::string& path) {
    std::ostringstream text;
    text << "path#" << std::hex << fnv1a_64(path);
    return text.str();
}

TEST(Anonymize, UserNamesInPaths_NoPartLeftInClearTextAndEachPathHashedAlone) {
    // Every name has letters beyond a-f, so that no part of it can turn up
    // inside a hash by chance.
    struct row {
        std::string message;
        std::vector<std::string> paths;  // as they stand in the message
        std::vector<std::string> name_parts;
    };
    const std::vector<row> rows = {
        {R"(copy C:\Users\bob\a.txt D:\Users\bob\b.txt)",
         {R"(C:\Users\bob\a.txt)", R"(D:\Users\bob\b.txt)"},
         {"bob"}},
        {R"(cannot open C:\Users\anne-marie.dupont\x.txt, retrying)",
         {R"(C:\Users\anne-marie.dupont\x.txt)"},
         {"anne", "marie", "dupont"}},
        {R"(C:\Users\Jean-Luc\Documents\report.docx)",
         {R"(C:\Users\Jean-Luc\Documents\report.docx)"},
         {"Jean", "Luc"}},
        {R"(dump in C:\Users\O'Brien\AppData\Local\Temp\x.dmp)",
         {R"(C:\Users\O'Brien\AppData\Local\Temp\x.dmp)"},
         {"O'Brien", "Brien"}},
        {R"(C:\Users\jsmith+work\Desktop\notes.txt)",
         {R"(C:\Users\jsmith+work\Desktop\notes.txt)"},
         {"jsmith", "work"}},
        {R"(log c:/users/jsmith/AppData/x.log)", {R"(c:/users/jsmith/AppData/x.log)"}, {"jsmith"}},
        {R"(\\fileserver\home$\jsmith\docs\plan.txt)",
         {R"(\\fileserver\home$\jsmith\docs\plan.txt)"},
         {"jsmith"}},
        {R"(C:\Users\John Smith\Documents\x.txt)",
         {R"(C:\Users\John Smith\Documents\x.txt)"},
         {"John", "Smith"}},
        {R"("C:\Program Files (x86)\Vesk\app.exe" ran for C:\Users\John Smith\AppData)",
         {R"(C:\Program Files (x86)\Vesk\app.exe)", R"(C:\Users\John Smith\AppData)"},
         {"John", "Smith"}},
        {R"(C:\Windows\Temp\a.log \\fileserver\home$\Mary Jones\b.log)",
         {R"(C:\Windows\Temp\a.log)", R"(\\fileserver\home$\Mary Jones\b.log)"},
         {"Mary", "Jones"}},
        {R"(C:\Users\kim\x.txt;d:/users/kim/y.txt)",
         {R"(C:\Users\kim\x.txt)", R"(d:/users/kim/y.txt)"},
         {"kim"}},
        // Percent escapes of file URLs, short names and the other characters
        // that names may hold.
        {R"(open 'file:///C:/Users/John%20Smith/Documents/x.pdf' failed)",
         {R"(C:/Users/John%20Smith/Documents/x.pdf)"},
         {"John", "Smith"}},
        {R"(C:\Users\JOHNSM~1\AppData\Local\Temp\x.dmp)",
         {R"(C:\Users\JOHNSM~1\AppData\Local\Temp\x.dmp)"},
         {"JOHNSM"}},
        {R"(C:\Users\jsmith%work\x.txt, C:\Users\jsmith^work\x.txt, C:\Users\jsmith`work\x.txt)",
         {R"(C:\Users\jsmith%work\x.txt)", R"(C:\Users\jsmith^work\x.txt)",
          R"(C:\Users\jsmith`work\x.txt)"},
         {"jsmith", "work"}},
        // Device, long UNC, WSL and forward-slash server paths.
        {R"(pipe \\.\pipe\jsmith_pipe, closed)", {R"(\\.\pipe\jsmith_pipe)"}, {"jsmith"}},
        {R"(\\?\UNC\server\share\jsmith\x.txt)",
         {R"(\\?\UNC\server\share\jsmith\x.txt)"},
         {"jsmith"}},
        {R"(\\wsl$\Debian\home\jsmith\x.txt)", {R"(\\wsl$\Debian\home\jsmith\x.txt)"}, {"jsmith"}},
        {R"(see //fileserver/home/jsmith/notes.txt)",
         {R"(//fileserver/home/jsmith/notes.txt)"},
         {"jsmith"}},
        {R"(C:\Windows\a.log //fileserver/home/Mary Jones/b.log)",
         {R"(C:\Windows\a.log)", R"(//fileserver/home/Mary Jones/b.log)"},
         {"Mary", "Jones"}},
        // A long drive path keeps the hash of its drive path, as before.
        {R"(\\?\C:\Users\jsmith\x.txt)", {R"(C:\Users\jsmith\x.txt)"}, {"jsmith"}},
    };
    for (const row& r : rows) {
        const std::string anonymized = anonymize(r.message);
        for (const std::string& part : r.name_parts) {
            EXPECT_EQ(lower(anonymized).find(lower(part)), std::string::npos)
                << "'" << part << "' left in clear text: " << anonymized;
        }
        std::string expected = r.message;
        for (const std::string& path : r.paths) {
            const auto at = expected.find(path);
            ASSERT_NE(at, std::string::npos) << path;
            expected.replace(at, path.size(), hashed(path));
        }
        EXPECT_EQ(anonymized, expected) << "message: " << r.message;
    }
}

TEST(Anonymize, TextAroundPaths_KeptAsBefore) {
    // A path ends before punctuation that follows it and before a word that
    // starts with a dash; URLs are no paths.
    const std::string path = R"(C:\Users\bob\x.dmp)";
    struct row {
        std::string message;
        std::string expected;
    };
    const std::vector<row> rows = {
        {"open '" + path + "' failed", "open '" + hashed(path) + "' failed"},
        {path + " - error 5", hashed(path) + " - error 5"},
        {"(" + path + ")(" + path + ")", "(" + hashed(path) + ")(" + hashed(path) + ")"},
        {"see https://example.com/x/y", "see https://example.com/x/y"},
        {"get https://example.com/api//v1/items", "get https://example.com/api//v1/items"},
        {path + "% and " + path + "~", hashed(path) + "% and " + hashed(path) + "~"},
        {R"(a\\nb and \\n)", R"(a\\nb and \\n)"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(anonymize(r.message), r.expected) << "message: " << r.message;
    }
}

// The path pass described as one regular expression, applied from left to
// right: an independent oracle of the scanner. Group 1 marks a server path
// with forward slashes, which does not start inside a URL ("://" up to the
// next white space).
constexpr const char* k_reference_path_expression =
    R"((?:[a-zA-Z]:\\+|\b[a-zA-Z]:/+)"
    R"(|\\\\+(?:[.?]|[\w\x80-\xff][-\w.$\x80-\xff]*)\\)"
    R"(|(//+)(?:[.?]|[\w\x80-\xff][-\w.$\x80-\xff]*)/))"
    R"([\\/\w.()\x80-\xff]+(?:[-'+$%^`~]+(?=[\\/\w.()\x80-\xff])[\\/\w.()\x80-\xff]*)*)"
    R"((?: +(?![- '+$%^`~]|[a-zA-Z]:[\\/]|\\\\|//))"
    R"([\\/\w.()\x80-\xff]*(?:[-'+$%^`~]+(?=[\\/\w.()\x80-\xff])[\\/\w.()\x80-\xff]*)*)*)"
    R"([\w\x80-\xff](?!:[\\/]))";

std::string reference_hash_paths(const std::string& text) {
    static const std::regex path(k_reference_path_expression);
    static const std::regex url(R"(://\S*)");
    std::vector<std::pair<std::size_t, std::size_t>> urls;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), url);
         it != std::sregex_iterator(); ++it) {
        const auto begin = static_cast<std::size_t>(it->position(0));
        urls.emplace_back(begin, begin + static_cast<std::size_t>(it->length(0)));
    }
    const auto in_url = [&urls](std::size_t at) {
        return std::any_of(urls.begin(), urls.end(),
                           [at](const auto& u) { return at >= u.first && at < u.second; });
    };

    std::string hashed_text;
    std::size_t copied = 0;
    std::size_t from = 0;
    std::smatch match;
    while (from < text.size()) {
        const auto flags =
            from > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default;
        if (!std::regex_search(text.cbegin() + static_cast<std::ptrdiff_t>(from), text.cend(),
                               match, path, flags)) {
            break;
        }
        const std::size_t start = from + static_cast<std::size_t>(match.position(0));
        if (match[1].matched && in_url(start)) {
            from = start + 1;
            continue;
        }
        hashed_text.append(text, copied, start - copied);
        hashed_text += hashed(match.str(0));
        copied = from = start + static_cast<std::size_t>(match.length(0));
    }
    hashed_text.append(text, copied, std::string::npos);
    return hashed_text;
}

std::string path_pass(const std::string& text) {
    const anonymizer_pass& pass = anonymizer_passes()[3];
    EXPECT_EQ(pass.how, anonymizer_pass::kind::hash_paths);
    return run_anonymizer_passes(text, {pass});
}

TEST(Anonymize, PathPass_RandomText_MatchesTheReferenceExpression) {
    // Pieces that make up paths, near-paths, URLs and names in any script.
    const std::vector<std::string> pieces = {
        "C:\\", "d:/",  "x:",   ":",         "\\", "\\\\", "/",  "//",   "://", "\\\\.\\",
        "//?/", "srv",  "Ab",   "x",         "9",  "_",    " ",  "  ",   "-",   "'",
        "+",    "$",    "%2",   "%",         "^",  "`",    "~1", "~",    ".",   "(",
        ")",    "\t",   "\n",   "@",         ",",  "!",    "<",  "http", "é",   "\xe5\xa4\xaa",
        "?",    "e:\\", "\xff", "\\\\wsl$\\"};
    std::mt19937 engine(20261213);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 150);
    for (int i = 0; i < 300; ++i) {
        std::string text;
        for (int n = length(engine); n > 0; --n) {
            text += pieces[pick(engine)];
        }
        text = cap_message(text);
        ASSERT_EQ(path_pass(text), reference_hash_paths(text)) << text;
    }
}

TEST(Anonymize, Fnv1a_KnownValues) {
    EXPECT_EQ(fnv1a_64(""), 14695981039346656037ULL);
    EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cULL);
}

TEST(Anonymize, CapMessage_KeepsMessagesUpToTheLimit) {
    const std::string exact(k_max_anonymized_length, 'x');
    EXPECT_EQ(k_max_anonymized_length, 1024u);
    EXPECT_EQ(cap_message(exact), exact);
}

TEST(Anonymize, CapMessage_CutsAtACharacterBoundary) {
    // The limit falls between the two bytes of an e-acute.
    const std::string message = std::string(1023, ' ') + "\xc3\xa9 tail";
    EXPECT_EQ(cap_message(message), std::string(1023, ' '));
}

TEST(Anonymize, CapMessage_DropsAClippedWord) {
    const std::string head = std::string(1000, 'w') + " contact ";
    const std::string message = head + "jo.doe@example.org and more";
    ASSERT_LT(head.size(), k_max_anonymized_length);
    ASSERT_GT(head.size() + 25, k_max_anonymized_length)
        << "the limit must fall inside the address";

    EXPECT_EQ(cap_message(message), head);
    EXPECT_EQ(anonymize(message).find("jo.doe"), std::string::npos);
}

TEST(Anonymize, CapMessage_OneLongWordIsDroppedWhole) {
    EXPECT_EQ(cap_message(std::string(2000, 'a')), "");
}

TEST(Anonymize, MegabyteMessage_ReturnsCappedWithoutCrashing) {
    std::string message;
    while (message.size() < (1u << 20)) {
        message += "password C:\\Users\\bob\\x.txt <i> jo@ex.com /Users/bob/ ";
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string anonymized = anonymize(message);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(anonymized, "[line clipped after 'password']");
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST(Anonymize, MegabyteLine_WithoutSpaces_ReturnsWithoutCrashing) {
    const std::string message = "C:\\" + std::string(1u << 20, 'x');
    EXPECT_EQ(anonymize(message), "");
    const std::string spaced = "C:\\" + std::string(1000, 'x') + " " + std::string(1u << 20, 'y');
    EXPECT_EQ(anonymize(spaced).rfind("path#", 0), 0u);
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Messages of about 1 KiB on which a backtracking search takes long: runs of
// separators that overlap the start of a path, path starts without a path,
// long tails without an end, and runs that the other passes try from many
// positions.
std::vector<std::string> adversarial_messages() {
    return {
        "C:" + repeated("\\", 500) + "!" + repeated(" C:\\ab", 86),
        repeated("\\", 500) + repeated("C:\\ab;", 86),
        repeated("\\", 1024),
        repeated("/", 1024),
        "\\\\" + repeated("a", 1020),
        repeated("C:\\", 341),
        "C:\\" + repeated("(", 1020),
        "C:\\a" + repeated(" (", 510),
        "C:\\a" + repeated("-(", 510),
        repeated("\\\\a\\", 256),
        repeated("C:\\a ", 204),
        repeated("x//", 341),
        repeated("a", 1024),
        repeated("<", 1024),
        repeated("a.", 512),
        "/Users/" + repeated("a", 1016),
    };
}

// The shortest of three runs, so that a pause of the machine does not count.
template <typename Function>
std::chrono::steady_clock::duration shortest_of_three(const Function& function) {
    auto shortest = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        function();
        shortest = std::min(shortest, std::chrono::steady_clock::now() - start);
    }
    return shortest;
}

TEST(Anonymize, PathPass_AdversarialMessages_TakeLinearTime) {
    // The scan takes microseconds for 1 KiB; a search that starts again or
    // backtracks over a run takes from tens of milliseconds to seconds.
    for (const std::string& message : adversarial_messages()) {
        ASSERT_LE(message.size(), k_max_anonymized_length);
        const auto took = shortest_of_three([&message] { path_pass(message); });
        EXPECT_LT(took, std::chrono::milliseconds(10))
            << std::chrono::duration<double, std::milli>(took).count() << " ms for: " << message;
    }
}

TEST(Anonymize, AdversarialMessages_AnonymizedInBoundedTime) {
    // The other passes are backtracking expressions: their slowest messages
    // here take about 30 ms in an optimised build, 200 ms under
    // ThreadSanitizer.
    for (const std::string& message : adversarial_messages()) {
        const auto took = shortest_of_three([&message] { anonymize(message); });
        EXPECT_LT(took, std::chrono::seconds(1))
            << std::chrono::duration<double, std::milli>(took).count() << " ms for: " << message;
    }
}

TEST(Anonymize, FailingExpression_ReplacesTheWholeMessageAndLogs) {
    nollard::testing::log_capture log;
    const std::vector<anonymizer_pass> broken = {
        {"(unclosed", false, anonymizer_pass::kind::replace_all, "x"}};

    EXPECT_EQ(run_anonymizer_passes("secret text", broken),
              "[message removed: it could not be anonymized]");
    EXPECT_NE(
        log.text().find("error|vesk::crash_reporting::sentry::anonymize|Could not anonymize a "
                        "crash-report message: "),
        std::string::npos)
        << log.text();
}

}  // namespace
