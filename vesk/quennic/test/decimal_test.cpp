#include <quennic/util/decimal.h>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>

namespace {

using quennic::testing::RaisesInvalidParameter;
using quennic::util::DecimalToUI16;

TEST(DecimalToUI16, Table) {
    EXPECT_EQ(DecimalToUI16(""), 0);
    EXPECT_EQ(DecimalToUI16("0"), 0);
    EXPECT_EQ(DecimalToUI16("1"), 1);
    EXPECT_EQ(DecimalToUI16("00042"), 42);
    EXPECT_EQ(DecimalToUI16("65535"), 65535);
    for (const char* bad : {"65536", "99999", "123456", "-1", "+1", " 1", "1 ", "0x10", "1.0"}) {
        EXPECT_TRUE(RaisesInvalidParameter([&] { DecimalToUI16(bad); })) << bad;
    }
}

}  // namespace
