/*
 * Checks hexadecimal encoding in lower case and decoding in either case. Decoding fills at most
 * the output buffer and reports how many bytes it wrote; bad input raises.
 */
#include <quennic/util/hex.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>

namespace {

using quennic::testing::RaisesFormatError;
using quennic::testing::RaisesInvalidParameter;
using quennic::util::HexDecode;
using quennic::util::HexEncode;

TEST(Hex, Encode_IsLowerCase) {
    const std::uint8_t bytes[] = {0x00, 0x9F, 0xAB, 0xFF};
    EXPECT_EQ(HexEncode(bytes, sizeof bytes), "009fabff");
    EXPECT_EQ(HexEncode(bytes, 0), "");
}

TEST(Hex, Decode_AcceptsBothCasesAndStopsAtTheOutputSize) {
    std::uint8_t out[4] = {};
    EXPECT_EQ(HexDecode("009FabfF", 8, out, sizeof out), 4u);
    EXPECT_EQ(out[1], 0x9F);
    EXPECT_EQ(out[3], 0xFF);
    std::uint8_t two[2] = {};
    // Six digits make three bytes but the buffer holds two, so decoding stops after a1 and b2 and
    // reports 2.
    EXPECT_EQ(HexDecode("a1b2c3", 6, two, sizeof two), 2u);
    EXPECT_EQ(two[1], 0xB2);
}

TEST(Hex, Decode_OddLengthOrBadDigit_Raises) {
    std::uint8_t out[4] = {};
    EXPECT_TRUE(RaisesInvalidParameter([&] { HexDecode("abc", 3, out, sizeof out); }));
    EXPECT_TRUE(RaisesFormatError([&] { HexDecode("abzd", 4, out, sizeof out); },
                                  "Invalid hexadecimal digit at offset 2."));
    // The offset counts characters, so the space at index 1 is reported.
    EXPECT_TRUE(RaisesFormatError([&] { HexDecode("a g0", 4, out, sizeof out); },
                                  "Invalid hexadecimal digit at offset 1."));
}

}  // namespace
