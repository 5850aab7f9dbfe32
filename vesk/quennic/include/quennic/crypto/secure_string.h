#pragma once

#include <cstddef>
#include <string>

#include <utils/non_copyable.h>

namespace quennic::crypto {

// Text that holds a secret (a key in hex): kept in the SecureAllocator's
// locked memory, or on the ordinary heap when none can be had, and wiped
// when it goes. There is no small-string storage inside the object, so no
// copy of the secret is left behind in it.
class SecureString : private utils::object_oriented::NonCopyable {
public:
    SecureString() noexcept = default;
    // length zeroed characters, to be filled through data().
    explicit SecureString(std::size_t length);
    SecureString(const char* text, std::size_t length);
    explicit SecureString(const std::string& text) : SecureString(text.data(), text.size()) {}
    ~SecureString();

    char* data() noexcept { return text; }
    const char* data() const noexcept { return text; }
    std::size_t size() const noexcept { return length; }
    bool empty() const noexcept { return length == 0; }
    // Whether the text lies in locked memory.
    bool IsLocked() const noexcept;

private:
    char* text = nullptr;
    std::size_t length = 0;
};

}  // namespace quennic::crypto
