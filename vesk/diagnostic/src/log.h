#pragma once

// The restart channel's log lines: the default logger, with the caller's source
// location and qualified function name.

#include <vesk/util/default_log.h>

#define VESK_DIAGNOSTIC_LOG(level, function, text) VESK_DEFAULT_LOG(level, function, text)
