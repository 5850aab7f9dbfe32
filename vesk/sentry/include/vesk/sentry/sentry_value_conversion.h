#pragma once

#include <nlohmann/json.hpp>

#include <sentry.h>

namespace vesk::crash_reporting::sentry {

// A new SDK value (one reference, owned by the caller) holding the JSON value:
// objects, arrays, strings, booleans and doubles as such; integers as 32-bit
// integers holding their low 32 bits; null, binary and discarded values as the
// text "unsupported type '<type>': <compact JSON>".
sentry_value_t to_sentry_value(const nlohmann::json& value);

}  // namespace vesk::crash_reporting::sentry
