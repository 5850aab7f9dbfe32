#pragma once

#include <string>

namespace quennic::util {

// The text that handlers log for the exception being handled: a kit
// exception's full description (message, "\nTraceback:\n", traceback), a
// standard exception's what() text, or "Caught unknown exception!". Call it
// only inside a catch block.
std::string DescribeCaughtException();

}  // namespace quennic::util
