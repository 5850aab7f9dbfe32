#include <quennic/crypto/key_ring.h>

#include <string>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>
#include <quennic/testing/scripted_random_source.h>

#include "test_support.h"

namespace {

using namespace orsolo_test;
using quennic::crypto::DefaultCBCSuite;
using quennic::crypto::DefaultGCMSuite;
using quennic::crypto::ID;
using quennic::crypto::KeyRing;
using quennic::crypto::SymmetricKey;
using quennic::testing::RaisesInvalidParameter;
using quennic::testing::ScopedRandomSource;
using quennic::testing::ScriptedRandomSource;
using quennic::util::MakeShared;
using quennic::util::RefCounted;

RefCounted::SharedPtr<SymmetricKey> KeyWithId(const std::string& firstByteHex,
                                              std::size_t length = 32) {
    const ByteVector bytes(length, 0x11);
    return MakeShared<SymmetricKey>(bytes.data(), length,
                                    ID::FromHexString(firstByteHex + std::string(62, '0')), "", "");
}

TEST(KeyRing, NoKeys_GivesAnEmptyPointerWithoutADraw) {
    KeyRing ring(DefaultGCMSuite);
    ScriptedRandomSource random;
    ScopedRandomSource installed(random);
    EXPECT_FALSE(ring.GetRandomCipher());
    EXPECT_EQ(random.calls, 0u);
}

TEST(KeyRing, OneKey_IsTakenWithoutADrawAndItsCipherIsKept) {
    KeyRing ring(DefaultGCMSuite);
    const auto key = KeyWithId("aa");
    ring.AddCipherKey(key);
    ScriptedRandomSource random;
    ScopedRandomSource installed(random);
    const auto first = ring.GetRandomCipher();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetKey(), key);
    EXPECT_EQ(ring.GetRandomCipher(), first) << "the same key gives the same cipher object";
    EXPECT_EQ(random.calls, 0u);
}

TEST(KeyRing, SeveralKeys_DrawModuloTheCountFromTheSmallestId) {
    KeyRing ring(DefaultGCMSuite);
    const auto high = KeyWithId("80");  // above 7f in unsigned order
    const auto low = KeyWithId("01");
    const auto middle = KeyWithId("7f");
    for (const auto& key : {high, low, middle}) {
        ring.AddCipherKey(key);
    }
    ScriptedRandomSource random(ScriptedRandomSource::WhenEmpty::ShortRead);
    const struct {
        std::uint32_t draw;
        RefCounted::SharedPtr<SymmetricKey> key;
    } table[] = {{0, low}, {4, middle}, {5, high}, {0xFFFFFFFF, low}, {0xFFFFFFFE, high}};
    for (const auto& row : table) {
        random.PushUi32(row.draw);
    }
    ScopedRandomSource installed(random);
    for (const auto& row : table) {
        EXPECT_EQ(ring.GetRandomCipher()->GetKey(), row.key) << row.draw;
    }
}

TEST(KeyRing, BadKeys_AreRefused) {
    KeyRing ring(DefaultCBCSuite);
    const auto key = KeyWithId("01", 16);
    ring.AddCipherKey(key);
    EXPECT_TRUE(RaisesInvalidParameter([&] { ring.AddCipherKey(KeyWithId("01", 16)); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { ring.AddCipherKey(nullptr); }));

    KeyRing mismatched(DefaultGCMSuite);
    mismatched.AddCipherKey(KeyWithId("02", 16));
    EXPECT_TRUE(RaisesInvalidParameter([&] { mismatched.GetRandomCipher(); }));
}

}  // namespace
