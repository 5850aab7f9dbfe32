/*
 * Checks the header that wraps a serialisable object in its binary and XML forms, using Sample, a
 * small object with a 4-byte body that keeps the header handed to its Read. In the binary form the
 * stream operators write the magic, the type name, the version and the body size before the
 * object's own Write. On reading they check the magic and the type before calling Read with the
 * parsed header. In the XML form, Type and Version attributes come before the object's own
 * attributes. ByteForm builds the encoded bytes and BufferHolding feeds them back for reading.
 */
#include <quennic/util/serializable.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>

#include "test_support.h"

namespace {

using namespace orsolo_test;
using quennic::testing::RaisesFormatError;
using quennic::testing::RaisesInvalidParameter;
using quennic::util::BigEndian;
using quennic::util::BinHeader;
using quennic::util::JSONObject;
using quennic::util::LittleEndian;
using quennic::util::Serializer;
using quennic::util::TextHeader;
using quennic::util::XMLElement;

// A serialisable object of its own type name with a 4-byte body; it keeps
// the headers it was handed.
class Sample : public quennic::util::Serializable {
public:
    explicit Sample(const char* type = "TestObject") : type(type) {}

    std::size_t Size() const override { return 4; }
    const char* Type() const override { return type; }
    std::uint16_t Version() const override { return 3; }
    void Read(const TextHeader& header, const JSONObject&) override { textHeader = header; }
    void Read(const TextHeader& header, const XMLElement& element) override {
        textHeader = header;
        // std::stoul throws if the attribute text is not a number, and the cast keeps only the low
        // 32 bits.
        value = static_cast<std::uint32_t>(std::stoul(element.GetAttribute("value")));
    }
    void Read(const BinHeader& header, Serializer& serializer) override {
        binHeader = header;
        serializer >> value;
    }
    void Write(JSONObject&) const override {}
    void Write(XMLElement& element) const override {
        element.SetAttribute("value", std::to_string(value));
    }
    void Write(Serializer& serializer) const override { serializer << value; }

    const char* type;
    // The default 0xCAFEF00D is the body seen in the golden bytes; a read that fails before the
    // body leaves it unchanged, and one test relies on that.
    std::uint32_t value = 0xCAFEF00D;
    BinHeader binHeader;
    TextHeader textHeader;
};

// The buffer starts empty with 64 bytes of room, more than the 22 bytes a Sample needs; the result
// is its readable bytes.
ByteVector ByteForm(const Sample& object, std::uint32_t endianness) {
    auto buffer = BufferHolding({}, endianness, 64);
    *buffer << object;
    return Readable(*buffer);
}

TEST(Serializable, ByteForm_IsHeaderThenBody) {
    const Sample object;
    // FARS, SizeT 10, "TestObject", version 3, SizeT 4, body.
    const ByteVector big =
        FromHex("46 41 52 53 15 54 65 73 74 4F 62 6A 65 63 74 00 03 09 CA FE F0 0D");
    // Length prefixes are SizeT values with a tag bit: the name length 10 becomes 10*2+1 = 0x15
    // and the body size 4 becomes 0x09. The little-endian form swaps only the magic, the version
    // and the body.
    EXPECT_EQ(ByteForm(object, BigEndian), big);
    EXPECT_EQ(ByteForm(object, LittleEndian),
              FromHex("53 52 41 46 15 54 65 73 74 4F 62 6A 65 63 74 03 00 09 0D F0 FE CA"));
    // GetSize counts the whole encoding, 4+1+10+2+1+4 = 22 bytes, not just the body that Size
    // reports.
    EXPECT_EQ(object.GetSize(), big.size());
}

TEST(Serializable, Read_HandsVersionAndSizeToTheObject) {
    Sample written;
    written.value = 42;
    auto buffer = BufferHolding(ByteForm(written, BigEndian), BigEndian);
    Sample read;
    *buffer >> read;
    EXPECT_EQ(read.value, 42u);
    EXPECT_EQ(read.binHeader.magic, quennic::util::BinHeaderMagic);
    EXPECT_EQ(read.binHeader.type, "TestObject");
    EXPECT_EQ(read.binHeader.version, 3);
    // The header's size is the body size from Size, 4, not the full 22.
    EXPECT_EQ(read.binHeader.size, 4u);
}

TEST(Serializable, WrongTypeOrMagic_RaisesAfterTheWholeHeader) {
    auto other = BufferHolding(ByteForm(Sample("OtherType"), BigEndian), BigEndian);
    Sample object;
    EXPECT_TRUE(
        RaisesFormatError([&] { *other >> object; },
                          "Corrupt serializable header. Got OtherType, expecting TestObject."));
    EXPECT_EQ(other->ReadableSize(), 4u) << "magic, type, version and size were consumed";

    ByteVector badMagic = ByteForm(object, BigEndian);
    // Only the last magic byte changes, yet the message has the same form as a type mismatch and
    // names both types even when they match.
    badMagic[3] = 0x54;
    auto buffer = BufferHolding(badMagic, BigEndian);
    EXPECT_TRUE(
        RaisesFormatError([&] { *buffer >> object; },
                          "Corrupt serializable header. Got TestObject, expecting TestObject."));
    EXPECT_EQ(object.value, 0xCAFEF00D) << "the body was not read";
}

TEST(Serializable, XmlForm_TypeAndVersionThenTheObjectsAttributes) {
    const Sample object;
    XMLElement element("Sample");
    element << object;
    // The header is written first, so Type and Version come before Sample's own attribute.
    ASSERT_EQ(element.GetAttributes().size(), 3u);
    EXPECT_EQ(element.GetAttributes()[0], XMLElement::Attribute("Type", "TestObject"));
    EXPECT_EQ(element.GetAttributes()[1], XMLElement::Attribute("Version", "3"));
    // std::to_string writes 0xCAFEF00D in decimal.
    EXPECT_EQ(element.GetAttributes()[2], XMLElement::Attribute("value", "3405705229"));

    Sample read;
    element >> read;
    EXPECT_EQ(read.value, 0xCAFEF00D);
    EXPECT_EQ(read.textHeader.type, "TestObject");
    EXPECT_EQ(read.textHeader.version, 3);
}

TEST(Serializable, XmlForm_MissingVersionReadsAsZeroAndWrongTypeRaises) {
    XMLElement element;
    element.SetAttribute("Type", "TestObject");
    element.SetAttribute("value", "7");
    Sample read;
    // With no Version attribute the read still succeeds and records version 0.
    element >> read;
    EXPECT_EQ(read.textHeader.version, 0);

    XMLElement other;
    other.SetAttribute("value", "7");
    // A missing Type reads as an empty name, so nothing appears after "Got".
    EXPECT_TRUE(RaisesFormatError([&] { other >> read; },
                                  "Corrupt serializable header. Got , expecting TestObject."));
    // A Version that is not a number raises an invalid-parameter error rather than a format error.
    element.SetAttribute("Version", "x1");
    EXPECT_TRUE(RaisesInvalidParameter([&] { element >> read; }));
}

}  // namespace
