#include <quennic/util/json_object.h>

#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include <quennic/util/exception.h>

namespace quennic::util {

struct JSONObject::Members {
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
};

JSONObject::JSONObject() : members(std::make_unique<Members>()) {}

JSONObject::JSONObject(const JSONObject& other)
    : members(std::make_unique<Members>(*other.members)) {}

JSONObject::JSONObject(JSONObject&& other) noexcept : members(std::move(other.members)) {}

JSONObject& JSONObject::operator=(JSONObject other) noexcept {
    std::swap(members, other.members);
    return *this;
}

JSONObject::~JSONObject() = default;

JSONObject JSONObject::FromText(const std::string& text) {
    JSONObject object;
    // No exceptions from the parser: a parse error is a discarded value.
    object.members->value = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!object.members->value.is_object()) {
        ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
    }
    return object;
}

std::string JSONObject::ToText() const {
    // Invalid UTF-8 in a member is replaced rather than raising out of dump.
    return members->value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JSONObject::SetString(const std::string& name, const std::string& value) {
    members->value[name] = value;
}

const std::string* JSONObject::FindString(const std::string& name) const {
    const auto found = members->value.find(name);
    if (found == members->value.end()) {
        return nullptr;
    }
    if (!found->is_string()) {
        ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
    }
    return found->get_ptr<const std::string*>();
}

void JSONObject::SetInt64(const std::string& name, std::int64_t value) {
    members->value[name] = value;
}

std::optional<std::int64_t> JSONObject::FindInt64(const std::string& name) const {
    const auto found = members->value.find(name);
    if (found == members->value.end()) {
        return std::nullopt;
    }
    // The parser keeps non-negative whole numbers as unsigned and the others
    // as signed; fractions and exponents come back as floating point, which
    // a time or count must not be silently rounded from.
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
        }
        return static_cast<std::int64_t>(value);
    }
    if (found->is_number_integer()) {
        return found->get<std::int64_t>();
    }
    ThrowSystemError(QUENNIC_HERE, ErrorInvalidParameter);
}

bool JSONObject::Has(const std::string& name) const {
    return members->value.contains(name);
}

}  // namespace quennic::util
