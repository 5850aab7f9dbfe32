/*
 * Checks the decimal parsers against tables of accepted and refused text. An empty string parses
 * as zero and leading zeros are accepted. Plus signs, spaces, other bases, fractions and
 * out-of-range values raise the invalid-parameter error.
 */
#include <quennic/util/decimal.h>

#include <cstdint>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>

namespace {

using quennic::testing::RaisesInvalidParameter;
using quennic::util::DecimalToI64;
using quennic::util::DecimalToUI16;

TEST(DecimalToUI16, Table) {
    EXPECT_EQ(DecimalToUI16(""), 0);
    EXPECT_EQ(DecimalToUI16("0"), 0);
    EXPECT_EQ(DecimalToUI16("1"), 1);
    EXPECT_EQ(DecimalToUI16("00042"), 42);
    EXPECT_EQ(DecimalToUI16("65535"), 65535);
    // 65536 is one past the 16-bit maximum; a minus sign is refused outright by the unsigned
    // parser.
    for (const char* bad : {"65536", "99999", "123456", "-1", "+1", " 1", "1 ", "0x10", "1.0"}) {
        EXPECT_TRUE(RaisesInvalidParameter([&] { DecimalToUI16(bad); })) << bad;
    }
}

TEST(DecimalToI64, Table) {
    const struct {
        const char* text;
        std::int64_t value;
    } good[] = {{"", 0},
                {"0", 0},
                {"-0", 0},
                {"42", 42},
                {"-42", -42},
                {"0000000000000000001", 1},
                {"9223372036854775807", INT64_MAX},
                {"-9223372036854775808", INT64_MIN}};
    for (const auto& row : good) {
        EXPECT_EQ(DecimalToI64(row.text), row.value) << row.text;
    }
    // The 19-digit form with leading zeros is accepted above, while this 20-digit one is refused,
    // so the number of digits is limited, not only the value.
    for (const char* bad :
         {"-", "+1", " 1", "1 ", "1-", "0x10", "1.0", "9223372036854775808", "-9223372036854775809",
          "99999999999999999999", "00000000000000000001"}) {
        EXPECT_TRUE(RaisesInvalidParameter([&] { DecimalToI64(bad); })) << bad;
    }
}

}  // namespace
