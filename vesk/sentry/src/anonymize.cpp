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
#include "windows_path_finder.h"

namespace vesk::crash_reporting::sentry {
namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A UTF-8 continuation byte has 10 as its top two bits.
bool is_utf8_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Path text is replaced by path# and its FNV-1a hash in lowercase hex, so the same path gives the
// same text in every report without revealing it.
std::string hash_text(const std::string& match) {
    return utils::string::format("path#%llx", static_cast<unsigned long long>(fnv1a_64(match)));
}

// Replaces every path from left to right; a replacement is not searched
// again.
std::string hash_paths(const std::string& text) {
    const windows_path_finder finder(text);
    std::string hashed;
    hashed.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t start = 0; start < text.size();) {
        // The finder reports where a path starting at start ends, or npos. When none starts there,
        // the scan moves one byte forward.
        const std::size_t end = finder.path_end(start);
        if (end == std::string::npos) {
            ++start;
            continue;
        }
        hashed.append(text, copied, start - copied);
        hashed += hash_text(text.substr(start, end - start));
        // The scan resumes after the replaced path, so text inside a path is never matched again.
        copied = start = end;
    }
    hashed.append(text, copied, std::string::npos);
    return hashed;
}

}  // namespace

// FNV-1a over the raw bytes: each byte is XORed into the hash, which is then multiplied by the
// prime with 64-bit wraparound. The empty string returns the starting value.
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
    // Backs off continuation bytes, so the cut never splits a UTF-8 character.
    while (cut > 0 && is_utf8_continuation(message[cut])) {
        --cut;
    }
    // When the cut falls inside a word, the whole word is dropped. With a limit of 5, the text ab
    // cdefg gets cut 5, walks back to 3, and keeps ab with its trailing space; a prefix with no
    // space at all gives an empty string.
    if (cut > 0 && !is_space(message[cut]) && !is_space(message[cut - 1])) {
        while (cut > 0 && !is_space(message[cut - 1])) {
            --cut;
        }
    }
    return message.substr(0, cut);
}

const std::vector<anonymizer_pass>& anonymizer_passes() {
    using kind = anonymizer_pass::kind;
    // Passes run in this order, each on the output of the one before. The first clips the rest of
    // the line after password, token or username, case-insensitive. Windows paths are hashed
    // before the /Users pass and the email pass.
    static const std::vector<anonymizer_pass> passes = {
        {R"(((?:password)|(?:token)|(?:username)).*)", true, kind::replace_all,
         "[line clipped after '$1']"},
        {R"((\w+ \w+ \w+ \d+ \d+ \d+:\d+:\d+\.\d+ \d+\.\d+ \d+\.\d+ )(\S+))", false,
         kind::replace_all, "$1[machine-name]"},
        {R"(<[^>]*>)", false, kind::replace_all, "<html_tag_removed>"},
        {nullptr, false, kind::hash_paths, ""},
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
            // The hash_paths pass has a null expression, which is why it is handled before any
            // regex gets built.
            if (pass.how == anonymizer_pass::kind::hash_paths) {
                text = hash_paths(text);
                continue;
            }
            const auto flags = pass.ignore_case ? std::regex::ECMAScript | std::regex::icase
                                                : std::regex::ECMAScript;
            const std::regex expression(pass.expression, flags);
            // Each expression is compiled again on every call; replacements may make the text
            // longer than the cap applied above.
            text = std::regex_replace(text, expression, pass.replacement);
        }
        return text;
    } catch (const std::exception& e) {
        VESK_SENTRY_LOG(
            spdlog::level::err, "vesk::crash_reporting::sentry::anonymize",
            utils::string::format("Could not anonymize a crash-report message: %s", e.what()));
        // On any std::exception, such as a bad expression or an allocation failure, only the fixed
        // failure text comes back and never the unanonymized message.
        return k_anonymize_failed_text;
    }
}

std::string anonymize(const std::string& message) {
    return run_anonymizer_passes(message, anonymizer_passes());
}

}  // namespace vesk::crash_reporting::sentry
