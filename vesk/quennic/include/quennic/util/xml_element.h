#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quennic::util {

// An XML element as its attributes: the text form that serialisable objects
// write their fields into and read them from. Attributes keep the order in
// which they were first set.
class XMLElement {
public:
    using Attribute = std::pair<std::string, std::string>;

    XMLElement() = default;
    explicit XMLElement(std::string name) : name(std::move(name)) {}

    const std::string& GetName() const noexcept { return name; }

    // Adds an attribute, or replaces the value of the attribute of that name.
    void SetAttribute(const std::string& attribute, const std::string& value);
    // The attribute's text, or nullptr when it is absent.
    const std::string* FindAttribute(const std::string& attribute) const noexcept;
    // The attribute's text; an absent attribute reads as empty text.
    std::string GetAttribute(const std::string& attribute) const;
    const std::vector<Attribute>& GetAttributes() const noexcept { return attributes; }

private:
    std::string name;
    std::vector<Attribute> attributes;
};

}  // namespace quennic::util
