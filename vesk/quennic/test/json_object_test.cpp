#include <quennic/util/json_object.h>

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
    object.SetString("Name", "d");
    EXPECT_EQ(object.ToText(), R"({"Id":"a","Name":"d","Description":"c"})");
}

TEST(JSONObject, FindString_AbsentIsNullAndNonStringRaises) {
    const JSONObject object = JSONObject::FromText(R"({"Key":"00ff","Number":5,"List":[]})");
    ASSERT_NE(object.FindString("Key"), nullptr);
    EXPECT_EQ(*object.FindString("Key"), "00ff");
    EXPECT_EQ(object.FindString("Id"), nullptr);
    EXPECT_TRUE(RaisesInvalidParameter([&] { object.FindString("Number"); }));
    EXPECT_TRUE(RaisesInvalidParameter([&] { object.FindString("List"); }));
}

TEST(JSONObject, FromText_NotOneObject_Raises) {
    for (const char* text : {"", "[]", "\"x\"", "{", "{\"a\":1}x", "{\"a\":\"\xff\"}"}) {
        EXPECT_TRUE(RaisesInvalidParameter([&] { JSONObject::FromText(text); })) << text;
    }
}

TEST(JSONObject, Copy_IsIndependent) {
    JSONObject object;
    object.SetString("a", "1");
    JSONObject copy = object;
    copy.SetString("a", "2");
    EXPECT_EQ(*object.FindString("a"), "1");
    EXPECT_EQ(*copy.FindString("a"), "2");
}

}  // namespace
