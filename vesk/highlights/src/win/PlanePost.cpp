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

namespace {

// The move message for steps just added; mustPost is false when one is
// already pending, which takes them too.
BOOL PostForSteps(MoveAccumulator& moves, bool mustPost, HWND window, UINT moveMessage) {
    if (!mustPost) {
        return TRUE;
    }
    if (PostPlaneMessage(window, moveMessage, 0, 0)) {
        return TRUE;
    }
    moves.PostFailed();
    return FALSE;
}

}  // namespace

BOOL PostPlaneMove(MoveAccumulator& moves, HWND window, UINT moveMessage, int dx, int dy) {
    return PostForSteps(moves, moves.Add(dx, dy), window, moveMessage);
}

BOOL PostPlaneRequest(MoveAccumulator& moves, HWND window, UINT moveMessage, int request) {
    return PostForSteps(moves, moves.AddRequest(request), window, moveMessage);
}

void SetPlanePostsFailForTesting(bool fail) {
    sPostsFail.store(fail);
}

}  // namespace Highlights
