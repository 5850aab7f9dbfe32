#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quennic::util {

// A JSON object: the text form that serialisable objects write their members
// into and read them from. Members keep the order in which they were first
// added.
class JSONObject {
public:
    JSONObject();
    JSONObject(const JSONObject& other);
    JSONObject(JSONObject&& other) noexcept;
    JSONObject& operator=(JSONObject other) noexcept;
    ~JSONObject();

    // Parses JSON text that must be one object; raises the kit exception with
    // code 87 for anything else.
    static JSONObject FromText(const std::string& text);
    std::string ToText() const;

    // Adds a string member, or replaces the value of the member of that name.
    void SetString(const std::string& name, const std::string& value);
    // The member's text, or nullptr when there is no such member. A member
    // that is not a string raises the kit exception with code 87.
    const std::string* FindString(const std::string& name) const;
    // Adds a number member holding a signed 64-bit value, or replaces the
    // value of the member of that name.
    void SetInt64(const std::string& name, std::int64_t value);
    // The member's value, or nothing when there is no such member. A member
    // that is not a whole number within the signed 64-bit range raises the
    // kit exception with code 87.
    std::optional<std::int64_t> FindInt64(const std::string& name) const;
    bool Has(const std::string& name) const;

private:
    struct Members;
    std::unique_ptr<Members> members;
};

}  // namespace quennic::util
