// GCC 12 reports the state copies inside <regex> as maybe-uninitialized when
// sanitizers are on (a false positive of the compiler, not of this file). The
// pragma must come before every include so that it covers the library's lines.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <vesk/sentry/anonymize.h>

#include <exception>
#include <regex>

#include <utils/string_format.h>

#include "log.h"

namespace vesk::crash_reporting::sentry {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_utf8_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Windows paths, each hashed as a whole and on its own. \x80-\xff: every
// byte of a multi-byte UTF-8 character counts as a word character, so that a
// user name in any script is hashed too. Every part is unambiguous, so that a
// text that almost matches is not tried in many ways.
constexpr const char* k_path_expression =
    // A drive ("C:\", and "c:/" where the letter starts a word: a URL's
    // scheme is no drive), or a UNC server ("\\server\").
    R"((?:[a-zA-Z]:\\+|\b[a-zA-Z]:/+|\\\\+[\w\x80-\xff][-\w.\x80-\xff]*\\))"
    // A run of path characters. The punctuation of names (anne-marie,
    // O'Brien, jsmith+work, home$) counts only between them, so that a quote
    // or a dash after a path stays outside it.
    R"([\\/\w.()\x80-\xff]+(?:[-'+$]+(?=[\\/\w.()\x80-\xff])[\\/\w.()\x80-\xff]*)*)"
    // More runs after spaces (Program Files, John Smith), but not where a
    // dash, a quote or the next path follows.
    R"((?: +(?![- '+$]|[a-zA-Z]:[\\/]|\\\\))"
    R"([\\/\w.()\x80-\xff]*(?:[-'+$]+(?=[\\/\w.()\x80-\xff])[\\/\w.()\x80-\xff]*)*)*)"
    // The end: a word character, not the drive letter of the next path.
    R"([\w\x80-\xff](?!:[\\/]))";

std::string hash_text(const std::string& match) {
    return utils::string::format("path#%llx", static_cast<unsigned long long>(fnv1a_64(match)));
}

// Replaces the first match, then searches the new text again from its start,
// until nothing matches. Each replacement removes the drive colon or the
// leading backslashes of its match and adds no colon, slash or backslash, so
// the loop ends.
std::string hash_paths(std::string text, const std::regex& expression) {
    std::smatch match;
    while (std::regex_search(text, match, expression)) {
        const auto position = static_cast<std::size_t>(match.position(0));
        const auto length = static_cast<std::size_t>(match.length(0));
        const std::string replacement = hash_text(match.str(0));
        text.replace(position, length, replacement);
    }
    return text;
}

}  // namespace

std::uint64_t fnv1a_64(const std::string& bytes) noexcept {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::string cap_message(const std::string& message) {
    if (message.size() <= k_max_anonymized_length) {
        return message;
    }
    // message[cut] is the first byte left out.
    std::size_t cut = k_max_anonymized_length;
    while (cut > 0 && is_utf8_continuation(message[cut])) {
        --cut;
    }
    if (cut > 0 && !is_space(message[cut]) && !is_space(message[cut - 1])) {
        while (cut > 0 && !is_space(message[cut - 1])) {
            --cut;
        }
    }
    return message.substr(0, cut);
}

const std::vector<anonymizer_pass>& anonymizer_passes() {
    using kind = anonymizer_pass::kind;
    static const std::vector<anonymizer_pass> passes = {
        {R"(((?:password)|(?:token)|(?:username)).*)", true, kind::replace_all,
         "[line clipped after '$1']"},
        {R"((\w+ \w+ \w+ \d+ \d+ \d+:\d+:\d+\.\d+ \d+\.\d+ \d+\.\d+ )(\S+))", false,
         kind::replace_all, "$1[machine-name]"},
        {R"(<[^>]*>)", false, kind::replace_all, "<html_tag_removed>"},
        {k_path_expression, false, kind::hash_paths, ""},
        {R"(\/Users\/[^\/]+\/?)", false, kind::replace_all, "/Users/<name>/"},
        {R"(\b[A-z0-9._%+-]+@[A-z0-9.-]+\.[A-z]{2,}\b)", false, kind::replace_all,
         k_email_placeholder},
    };
    return passes;
}

std::string run_anonymizer_passes(const std::string& message,
                                  const std::vector<anonymizer_pass>& passes) {
    try {
        std::string text = cap_message(message);
        for (const anonymizer_pass& pass : passes) {
            const auto flags = pass.ignore_case ? std::regex::ECMAScript | std::regex::icase
                                                : std::regex::ECMAScript;
            const std::regex expression(pass.expression, flags);
            if (pass.how == anonymizer_pass::kind::hash_paths) {
                text = hash_paths(std::move(text), expression);
            } else {
                text = std::regex_replace(text, expression, pass.replacement);
            }
        }
        return text;
    } catch (const std::exception& e) {
        VESK_SENTRY_LOG(
            spdlog::level::err, "vesk::crash_reporting::sentry::anonymize",
            utils::string::format("Could not anonymize a crash-report message: %s", e.what()));
        return k_anonymize_failed_text;
    }
}

std::string anonymize(const std::string& message) {
    return run_anonymizer_passes(message, anonymizer_passes());
}

}  // namespace vesk::crash_reporting::sentry
