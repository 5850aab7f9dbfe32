#pragma once

#include <windows.h>

#include <utility>

namespace Nollard {

// Owns a kernel object handle (CloseHandle). Null and INVALID_HANDLE_VALUE
// both mean "nothing owned".
class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(HANDLE handle) noexcept : handle_(Normalised(handle)) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    HANDLE get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }

    // Gives up ownership without closing.
    [[nodiscard]] HANDLE release() noexcept { return std::exchange(handle_, nullptr); }

    void reset(HANDLE handle = nullptr) noexcept {
        const HANDLE old = std::exchange(handle_, Normalised(handle));
        if (old != nullptr) {
            CloseHandle(old);
        }
    }

private:
    static HANDLE Normalised(HANDLE handle) noexcept {
        return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
    }

    HANDLE handle_ = nullptr;
};

}  // namespace Nollard
