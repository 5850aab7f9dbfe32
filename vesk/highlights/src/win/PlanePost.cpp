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

BOOL PostPlaneMove(MoveAccumulator& moves, HWND window, UINT moveMessage, int dx, int dy) {
    if (!moves.Add(dx, dy)) {
        return TRUE;  // goes with the move message already pending
    }
    if (PostPlaneMessage(window, moveMessage, 0, 0)) {
        return TRUE;
    }
    moves.PostFailed();
    return FALSE;
}

void SetPlanePostsFailForTesting(bool fail) {
    sPostsFail.store(fail);
}

}  // namespace Highlights
