#pragma once

namespace vesk::concurrent::impl {

// Writes one error line made of the given parts to the current sink, on paths
// that must not throw (thread entries, destructors). A failure to log is dropped.
void logQuietly(int level, const char* text, const char* detail = "",
                const char* suffix = "") noexcept;

}  // namespace vesk::concurrent::impl
