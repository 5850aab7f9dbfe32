#include <vesk/platform/channel.h>

namespace vesk::platform {

Channel::Channel(std::uint8_t streamId) : streamId_(streamId) {
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = nullptr;
    attributes.bInheritHandle = TRUE;
    // Through locals: a failed call must leave both ends closed, not a null
    // write end that would pass for open.
    HANDLE readEnd = INVALID_HANDLE_VALUE;
    HANDLE writeEnd = INVALID_HANDLE_VALUE;
    if (CreatePipe(&readEnd, &writeEnd, &attributes, 0)) {
        ends_[0] = readEnd;
        ends_[1] = writeEnd;
    }
}

Channel::~Channel() {
    close(0);
    close(1);
}

bool Channel::isOpen(int end) const noexcept {
    return handle(end) != INVALID_HANDLE_VALUE;
}

HANDLE Channel::handle(int end) const noexcept {
    if (end != 0 && end != 1) {
        return INVALID_HANDLE_VALUE;
    }
    return ends_[end];
}

bool Channel::close(int end) noexcept {
    if (!isOpen(end) || !CloseHandle(ends_[end])) {
        return false;
    }
    ends_[end] = INVALID_HANDLE_VALUE;
    return true;
}

}  // namespace vesk::platform
