#include <Highlights/PlanePost.h>

#include <atomic>

namespace Highlights {

namespace {

std::atomic<bool> sPostsFail{false};

}  // namespace

BOOL PostPlaneMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (sPostsFail.load()) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    return PostMessageW(window, message, wParam, lParam);
}

void SetPlanePostsFailForTesting(bool fail) {
    sPostsFail.store(fail);
}

}  // namespace Highlights
