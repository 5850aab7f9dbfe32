#pragma once

#include <cstdint>
#include <memory>

#include <windows.h>

namespace vesk::platform {

// One anonymous pipe that carries a redirected standard stream of a child
// process. End 0 reads, end 1 writes; a closed end holds INVALID_HANDLE_VALUE.
// Both ends are inheritable when made: the launcher decides which one the
// child gets. Always created through std::make_shared.
class Channel : public std::enable_shared_from_this<Channel> {
public:
    static constexpr std::uint8_t standardInput = 0;
    static constexpr std::uint8_t standardOutput = 1;
    static constexpr std::uint8_t standardError = 2;

    static constexpr int readEnd = 0;
    static constexpr int writeEnd = 1;

    // Creates the pipe. When the platform refuses, both ends stay closed
    // (check isOpen) and the thread's last error says why.
    explicit Channel(std::uint8_t streamId);
    ~Channel();

    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Whether that end (0 or 1) is open; false for any other value.
    bool isOpen(int end) const noexcept;
    // The handle of that end; INVALID_HANDLE_VALUE when closed or out of range.
    HANDLE handle(int end) const noexcept;
    // Closes that end: true when it was open and CloseHandle succeeded (the
    // end is then closed); otherwise false and nothing changes.
    bool close(int end) noexcept;

    std::uint8_t streamId() const noexcept { return streamId_; }

private:
    HANDLE ends_[2] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
    std::uint8_t streamId_;
};

}  // namespace vesk::platform
