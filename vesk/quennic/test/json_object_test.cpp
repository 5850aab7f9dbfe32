/*
 * Tests JSONObject from outside. Members serialise in the order each name was first set. Lookups
 * give null or nullopt for absent names and raise an invalid-parameter error for values of the
 * wrong kind. Signed 64-bit extremes survive a write and a read, and parsing accepts only text
 * that is exactly one well-formed object.
 */
#include <quennic/util/json_object.h>

#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include <quennic/testing/kit_error.h>

namespace {

using quennic::testing::RaisesInvalidParameter;
using quennic::util::JSONObject;

TEST(JSONObject, Members_KeepTheOrderOfFirstAddition) {
    JSONObject object;
    object.SetString("Id", "a");
    object.SetString("Name", "b");
    object.SetString("Description", "c");
    // Setting "Name" again replaces its value where it stands, so it stays second rather than
    // moving behind "Description".
    object.SetString("Name", "d");
    EXPECT_EQ(object.ToText(), R"({"Id":"a","Name":"d","Description":"c"})");
}

TEST(JSONObject, FindString_AbsentIsNullAndNonStringRaises) {
    const JSONObject object = JSONObject::FromText(R"({"Key":"00ff","Number":5,"List":[]})");
    // An absent name gives null, while a present name holding a number or a list raises. A caller
    // can therefore tell missing from mistyped.
    ASSERT_NE(object.FindString("Key"), nullptr);
    EXPECT_EQ(*object.FindString("Key"), "00ff");
    EXPECT_EQ(object.FindString("Id"), nullptr);
    EXPECT_TRUE(RaisesInvalidParameter([&] { object.FindString("Number"); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { object.FindString("List"); }));
}

TEST(JSONObject, Int64Members_WriteAsNumbersAndReadBackWholeSigned64BitValues) {
    JSONObject object;
    object.SetInt64("min", INT64_MIN);
    object.SetInt64("max", INT64_MAX);
    object.SetInt64("zero", 0);
    EXPECT_EQ(object.ToText(),
              R"({"min":-9223372036854775808,"max":9223372036854775807,"zero":0})");
    const JSONObject read = JSONObject::FromText(object.ToText());
    EXPECT_EQ(read.FindInt64("min"), INT64_MIN);
    EXPECT_EQ(read.FindInt64("max"), INT64_MAX);
    EXPECT_EQ(read.FindInt64("zero"), 0);
    EXPECT_EQ(read.FindInt64("absent"), std::nullopt);
}

TEST(JSONObject, FindInt64_NotAWholeSigned64BitNumber_Raises) {
    // "tooLarge" is INT64_MAX plus one. "exponent" has a whole value, 1000, but is still rejected,
    // so the check covers how the number is written as well as its value.
    const JSONObject object = JSONObject::FromText(
        R"({"text":"5","fraction":1.5,"exponent":1e3,"tooLarge":9223372036854775808,)"
        R"("null":null,"bool":true,"list":[1]})");
    for (const char* name : {"text", "fraction", "exponent", "tooLarge", "null", "bool", "list"}) {
        EXPECT_TRUE(RaisesInvalidParameter([&] { object.FindInt64(name); })) << name;
    }
}

TEST(JSONObject, FromText_NotOneObject_Raises) {
    // The cases are empty text, an array, a bare string, an unclosed object, trailing text after a
    // complete object, and an object whose string holds a byte the parser rejects.
    for (const char* text : {"", "[]", "\"x\"", "{", "{\"a\":1}x", "{\"a\":\"\xff\"}"}) {
        EXPECT_TRUE(RaisesInvalidParameter([&] { JSONObject::FromText(text); })) << text;
    }
}

TEST(JSONObject, Copy_IsIndependent) {
    JSONObject object;
    object.SetString("a", "1");
    JSONObject copy = object;
    // Changing the copy must leave the original's member as it was.
    copy.SetString("a", "2");
    EXPECT_EQ(*object.FindString("a"), "1");
    EXPECT_EQ(*copy.FindString("a"), "2");
}

}  // namespace
