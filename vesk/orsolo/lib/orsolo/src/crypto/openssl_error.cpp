/*
 * Turns a failed OpenSSL call into a kit exception whose message names the call and lists every
 * entry in OpenSSL's error queue.
 */
#include "openssl_error.h"

#include <string>

#include <openssl/err.h>

namespace quennic::crypto::detail {

void ThrowOpenSslError(const util::SourceLocation& where, const char* call) {
    std::string details;
    // Draining the queue keeps these entries out of a later failure's message; each text is cut to
    // 255 characters, and the entries are joined with semicolons.
    while (const unsigned long code = ERR_get_error()) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        if (!details.empty()) {
            details += "; ";
        }
        details += text;
    }
    if (details.empty()) {
        details = "no details in the error queue";
    }
    util::ThrowException(where, util::ErrorGeneric, "%s failed: %s", call, details.c_str());
}

}  // namespace quennic::crypto::detail
