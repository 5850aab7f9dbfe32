#pragma once

#include <quennic/util/exception.h>

namespace quennic::crypto::detail {

// Raises the kit exception for a failed OpenSSL call, with the texts of
// OpenSSL's error queue (which it empties).
[[noreturn]] void ThrowOpenSslError(const util::SourceLocation& where, const char* call);

}  // namespace quennic::crypto::detail
