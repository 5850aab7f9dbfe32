/*
 * Checks wide_to_narrow_flags against a table of code pages under both flag_rule values. Each row
 * gives the flags expected under filesystem and under string. Page 0 gets none under either. Page
 * 65000 and the pages added by the two loops get none under filesystem but 0x400 under string.
 */
#include <vesk/util/code_page_flags.h>

#include <gtest/gtest.h>

namespace {

using vesk::util::code_page::flag_rule;
using vesk::util::code_page::wide_to_narrow_flags;

TEST(CodePageFlags, WholeTable_ForBothFamilies) {
    struct Case {
        std::uint32_t page;
        std::uint32_t filesystem;
        std::uint32_t string;
    };
    std::vector<Case> cases = {
        {0, 0, 0},
        {1, 0x400, 0x400},
        {42, 0x400, 0x400},
        {437, 0x400, 0x400},
        {1252, 0x400, 0x400},
        {54936, 0x80, 0x80},
        {65001, 0x80, 0x80},
        {65000, 0, 0x400},
        {50219, 0x400, 0x400},
        {50223, 0x400, 0x400},
        {50228, 0x400, 0x400},
        {57001, 0x400, 0x400},
        {57012, 0x400, 0x400},
    };
    // Listed one by one because the neighbouring pages (50219, 50223, 50228) get 0x400 under both
    // rules.
    for (std::uint32_t page : {50220u, 50221u, 50222u, 50225u, 50227u, 50229u}) {
        cases.push_back({page, 0, 0x400});
    }
    // Every page from 57002 to 57011 inclusive, ten in all, while 57001 and 57012 get 0x400 under
    // both rules.
    for (std::uint32_t page = 57002; page <= 57011; ++page) {
        cases.push_back({page, 0, 0x400});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(wide_to_narrow_flags(c.page, flag_rule::filesystem), c.filesystem)
            << "filesystem page " << c.page;
        EXPECT_EQ(wide_to_narrow_flags(c.page, flag_rule::string), c.string)
            << "string page " << c.page;
    }
}

}  // namespace
