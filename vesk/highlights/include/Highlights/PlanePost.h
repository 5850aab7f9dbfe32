#pragma once

// Posting to a plane's window. The tests make the posts fail as they do on
// Windows when the worker's queue holds its 10,000 messages, a state Wine
// does not reach.

#include <windows.h>

#include <Highlights/MoveAccumulator.h>

namespace Highlights {

// PostMessageW, or FALSE while the tests make posts fail.
BOOL PostPlaneMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A move for the plane's worker: added to moves, and moveMessage (carrying
// nothing; the worker takes the sum) posted to window when none is pending.
// FALSE when that post failed: the move then goes with the next one, or is
// taken at the end.
BOOL PostPlaneMove(MoveAccumulator& moves, HWND window, UINT moveMessage, int dx, int dy);
// A request of the plane's own, carried like a move (see MoveAccumulator):
// added after the moves sent before it, and moveMessage posted when none is
// pending. FALSE when that post failed; the request then goes with the next
// post, or is applied at the end.
BOOL PostPlaneRequest(MoveAccumulator& moves, HWND window, UINT moveMessage, int request);
void SetPlanePostsFailForTesting(bool fail);

}  // namespace Highlights
