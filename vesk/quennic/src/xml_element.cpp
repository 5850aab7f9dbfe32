/*
 * Keeps an element's attributes as an ordered list of name and value pairs searched linearly.
 * Setting an existing name replaces its value in place and keeps its position, while a missing
 * name reads back as an empty string.
 */
#include <quennic/util/xml_element.h>

namespace quennic::util {

void XMLElement::SetAttribute(const std::string& attribute, const std::string& value) {
    for (auto& entry : attributes) {
        if (entry.first == attribute) {
            entry.second = value;
            return;
        }
    }
    attributes.emplace_back(attribute, value);
}

const std::string* XMLElement::FindAttribute(const std::string& attribute) const noexcept {
    for (const auto& entry : attributes) {
        if (entry.first == attribute) {
            return &entry.second;
        }
    }
    return nullptr;
}

std::string XMLElement::GetAttribute(const std::string& attribute) const {
    const std::string* value = FindAttribute(attribute);
    return value != nullptr ? *value : std::string();
}

}  // namespace quennic::util
