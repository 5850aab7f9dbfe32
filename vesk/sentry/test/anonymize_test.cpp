#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>
#include <sstream>
#include <string>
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
        {R"(a\\nb and \\n)", R"(a\\nb and \\n)"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(anonymize(r.message), r.expected) << "message: " << r.message;
    }
}

TEST(Anonymize, AsciiText_PathPassMatchesAsWithAsciiWordCharactersOnly) {
    // Oracle: the path pass with the plain ASCII \w classes. On text without
    // bytes from 0x80 up the anonymiser must give exactly its output.
    std::vector<anonymizer_pass> ascii_passes = anonymizer_passes();
    ASSERT_EQ(ascii_passes[3].how, anonymizer_pass::kind::hash_paths);
    std::string ascii_expression = ascii_passes[3].expression;
    const std::string high_bytes = R"(\x80-\xff)";
    for (auto at = ascii_expression.find(high_bytes); at != std::string::npos;
         at = ascii_expression.find(high_bytes)) {
        ascii_expression.erase(at, high_bytes.size());
    }
    ASSERT_NE(ascii_expression, ascii_passes[3].expression);
    ascii_passes[3].expression = ascii_expression.c_str();

    const std::string alphabet = "Cd:\\\\/ .()_-x9,<>@";
    std::mt19937 engine(20261213);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 1000);
    for (int i = 0; i < 40; ++i) {
        std::string text;
        for (int n = length(engine); n > 0; --n) {
            text += alphabet[pick(engine)];
        }
        ASSERT_EQ(anonymize(text), run_anonymizer_passes(text, ascii_passes)) << text;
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
