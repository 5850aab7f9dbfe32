#include <vesk/util/feature_flags_loader.h>

#include <utility>

#include <utils/string_format.h>
#include <nlohmann/json.hpp>

#include "log_line.h"

namespace vesk::util::feature_flags {
namespace {

// \s of the line grammar: the C locale's white space.
bool is_space(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_ascii_alnum(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_key_inner(char c) noexcept {
    return is_ascii_alnum(c) || c == ' ' || c == '.' || c == '_';
}

char ascii_lower(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) noexcept {
    if (text.size() != lower_word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ascii_lower(text[i]) != lower_word[i]) {
            return false;
        }
    }
    return true;
}

std::string_view trim_spaces(std::string_view text) noexcept {
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

list_loader::list_loader(features& target, std::string file_name)
    : target_(target), file_name_(std::move(file_name)) {}

list_loader::list_loader(features& target, std::string file_name, existence_query exists)
    : target_(target), file_name_(std::move(file_name)), exists_(exists) {}

std::optional<list_line> list_loader::match_line(std::string_view line) {
    // A key holds no '=', so the first one separates key and value.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    // The key starts the line and ends in a letter or digit; the white space
    // before '=' is not part of it.
    std::string_view key = line.substr(0, equals);
    while (!key.empty() && is_space(key.back())) {
        key.remove_suffix(1);
    }
    if (key.size() < 2 || !is_ascii_alnum(key.front()) || !is_ascii_alnum(key.back())) {
        return std::nullopt;
    }
    for (char c : key) {
        if (!is_key_inner(c)) {
            return std::nullopt;
        }
    }
    const std::string_view value = trim_spaces(line.substr(equals + 1));
    static constexpr std::string_view words[] = {"0",   "1",  "false", "true",
                                                 "off", "on", "yes",   "no"};
    for (std::string_view word : words) {
        if (equals_ignoring_case(value, word)) {
            return list_line{std::string(key), parse_bool(std::string(value))};
        }
    }
    return std::nullopt;
}

void list_loader::load_stream(std::istream& stream) {
    std::string line;
    while (std::getline(stream, line)) {
        if (const auto flag = match_line(line)) {
            target_.set(flag->key, flag->value);
        }
    }
}

bool list_loader::parse_bool(const std::string& value) {
    std::string lower = value;
    for (char& c : lower) {
        c = ascii_lower(c);
    }
    return lower == "true" || lower == "1" || lower == "yes" || lower == "on";
}

json_loader::json_loader(features& target) : target_(target) {}

namespace {

constexpr const char* json_loader_function = "vesk::util::feature_flags::json_loader::load";

// What the log says of an element that is not a string. A scalar is short
// and is written out; an array or an object may nest as deep as the parser
// allows, and writing it out would recurse once per level, so only its kind
// is named.
std::string describe_element(const nlohmann::json& element) {
    if (element.is_structured()) {
        return std::string("an ") + element.type_name();
    }
    return element.dump();
}

// The longest piece of the document, and of the parser's message (which
// quotes the token it stopped at, however long), that a parse-error line
// carries: enough to recognise the document, bounded whatever its size.
constexpr std::size_t log_excerpt_size = 1024;

std::string excerpt(const std::string& text) {
    if (text.size() <= log_excerpt_size) {
        return text;
    }
    return text.substr(0, log_excerpt_size) +
           utils::string::format("... (%zu bytes in all)", text.size());
}

// Switches on every flag that the document lists.
void apply_document(features& target, const nlohmann::json& document) {
    if (!document.is_object()) {
        return;
    }
    const auto flags = document.find("featureFlags");
    if (flags == document.end() || !flags->is_array()) {
        return;
    }
    // One odd element must not cost the others, nor the start-up; a document
    // of many must not cost a log line each.
    std::size_t skipped = 0;
    std::string first_skipped;
    for (const nlohmann::json& element : *flags) {
        if (!element.is_string()) {
            if (skipped++ == 0) {
                first_skipped = describe_element(element);
            }
            continue;
        }
        target.set(element.get<std::string>(), true);
    }
    if (skipped == 1) {
        VESK_UTIL_LOG(spdlog::level::err, json_loader_function,
                      utils::string::format("Skipping a feature flag that is not a string: %s\n",
                                            first_skipped.c_str()));
    } else if (skipped > 1) {
        VESK_UTIL_LOG(spdlog::level::err, json_loader_function,
                      utils::string::format(
                          "Skipping %zu feature flags that are not strings, the first: %s\n",
                          skipped, first_skipped.c_str()));
    }
}

}  // namespace

void json_loader::load_text(const std::string& text) {
    // A document that cannot be read as flags, for whatever reason (a parse
    // error, a number beyond the range of a double, ...), is one that cannot
    // be parsed: it must never end the start-up.
    try {
        const nlohmann::json document = nlohmann::json::parse(text, nullptr, true, false);
        apply_document(target_, document);
    } catch (const std::exception& error) {
        // Not even the report may end the start-up: should building or
        // writing the line fail (memory runs short), the line is lost.
        try {
            VESK_UTIL_LOG(
                spdlog::level::err, json_loader_function,
                utils::string::format("Error occurred while parsing json:\n%s\nError: %s\n",
                                      excerpt(text).c_str(), excerpt(error.what()).c_str()));
        } catch (...) {
        }
    }
}

}  // namespace vesk::util::feature_flags
