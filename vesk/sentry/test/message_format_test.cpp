#include <cstdarg>
#include <string>

#include <gtest/gtest.h>

#include <vesk/sentry/message_format.h>

namespace {

using namespace vesk::crash_reporting::sentry;

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = vformat_message(fmt, args);
    va_end(args);
    return text;
}

// Formats twice from one list: the list must still be whole the second time.
std::string format_twice(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string first = vformat_message(fmt, args);
    std::string second = vformat_message(fmt, args);
    va_end(args);
    return first == second ? first : "mismatch: '" + first + "' then '" + second + "'";
}

TEST(LevelName, Table) {
    const struct {
        int level;
        const char* name;
    } rows[] = {{-1, "debug"}, {0, "info"},    {1, "warning"}, {2, "error"},
                {3, "fatal"},  {7, "unknown"}, {-2, "unknown"}};
    for (const auto& row : rows) {
        EXPECT_STREQ(level_name(row.level), row.name) << row.level;
    }
}

TEST(VformatMessage, Table) {
    EXPECT_EQ(
        format("Found hanged action which is in progress more than %d, action name %s", 60, "x"),
        "Found hanged action which is in progress more than 60, action name x");
    EXPECT_EQ(format("%.3f|%5s|%%", 0.1, "ab"), "0.100|   ab|%");
    EXPECT_EQ(format(""), "");
    EXPECT_EQ(format("%s", ""), "");
    const std::string long_text(5000, 'q');
    EXPECT_EQ(format("<%s>", long_text.c_str()), "<" + long_text + ">");
}

TEST(VformatMessage, NullFormat_GivesTheErrorText) {
    EXPECT_EQ(format(nullptr), "Error occurred during format string!");
}

#ifndef _WIN32
// glibc refuses wide text it cannot convert in the C locale; the Windows
// runtime writes a replacement instead, so there only a null format fails.
TEST(VformatMessage, UnconvertibleWideText_GivesTheErrorText) {
    EXPECT_EQ(format("%ls", L"caf\u00e9"), "Error occurred during format string!");
}
#endif

TEST(VformatMessage, SameArgumentList_FormatsTheSameTwice) {
    EXPECT_EQ(format_twice("%d %s %d", 1, "two", 3), "1 two 3");
}

}  // namespace
