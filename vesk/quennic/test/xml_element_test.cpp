/*
 * Checks XMLElement attributes: setting an existing name replaces its value in place instead of
 * appending, insertion order is kept, and a missing name reads as empty from GetAttribute and as
 * null from FindAttribute.
 */
#include <quennic/util/xml_element.h>

#include <gtest/gtest.h>

namespace {

using quennic::util::XMLElement;

TEST(XMLElement, Attributes_KeepOrderAndAbsentReadsEmpty) {
    XMLElement element("Key");
    element.SetAttribute("Type", "SymmetricKey");
    element.SetAttribute("Version", "1");
    element.SetAttribute("Type", "Other");
    ASSERT_EQ(element.GetAttributes().size(), 2u);
    EXPECT_EQ(element.GetAttributes()[0], XMLElement::Attribute("Type", "Other"));
    EXPECT_EQ(element.GetAttributes()[1], XMLElement::Attribute("Version", "1"));
    EXPECT_EQ(element.GetAttribute("Id"), "");
    EXPECT_EQ(element.FindAttribute("Id"), nullptr);
}

}  // namespace
