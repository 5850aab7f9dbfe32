#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vesk::crash_reporting::sentry {

// Longest message, in bytes, that the anonymiser looks at; longer messages
// are cut first. The standard regular-expression engine recurses once per
// character it matches, so an unbounded message could exhaust the stack of
// the reporting thread (about 0.5 KiB per character in a release build, four
// times that under AddressSanitizer; the smallest thread stack we report from
// is 1 MiB).
constexpr std::size_t k_max_anonymized_length = 1024;

// The whole message when anonymising it failed: nothing of it is sent.
constexpr const char* k_anonymize_failed_text = "[message removed: it could not be anonymized]";

// What the e-mail pass writes in place of every address; a reserved example
// domain, so that it can never reach a real mailbox.
constexpr const char* k_email_placeholder = "anonymized@example.com";

// Removes personal data from a report message: lines after a password, token
// or user-name word, the machine name of a log-line header, HTML tags,
// Windows paths (each replaced by "path#" and its hash), macOS user folders
// and e-mail addresses. The message is first cut to k_max_anonymized_length.
std::string anonymize(const std::string& message);

// 64-bit FNV-1a hash of the bytes.
std::uint64_t fnv1a_64(const std::string& bytes) noexcept;

// The first k_max_anonymized_length bytes of message at most, cut at a UTF-8
// character boundary; when the cut falls inside a word (a run of
// non-whitespace), the partial word is dropped too, so that no clipped
// address or path slips past the passes that would no longer match it.
std::string cap_message(const std::string& message);

// One pass of the anonymiser. The expressions are ECMAScript.
struct anonymizer_pass {
    enum class kind {
        replace_all,  // every match replaced with `replacement` ($1 names group 1)
        hash_paths,   // every Windows path, from left to right, replaced with "path#" and the
                      // FNV-1a hash of its bytes; found by a linear scan, without `expression`
    };
    const char* expression;  // null for hash_paths
    bool ignore_case;
    kind how;
    const char* replacement;
};

// The six passes, in the order they run.
const std::vector<anonymizer_pass>& anonymizer_passes();

// Runs the passes over the capped message, building every expression afresh.
// Any failure of the expression library gives k_anonymize_failed_text. anonymize
// is this with anonymizer_passes(); tests pass broken tables.
std::string run_anonymizer_passes(const std::string& message,
                                  const std::vector<anonymizer_pass>& passes);

}  // namespace vesk::crash_reporting::sentry
