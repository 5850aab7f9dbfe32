#pragma once

// Posting to a plane's window. The tests make the posts fail as they do on
// Windows when the worker's queue holds its 10,000 messages, a state Wine
// does not reach.

#include <windows.h>

namespace Highlights {

// PostMessageW, or FALSE while the tests make posts fail.
BOOL PostPlaneMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void SetPlanePostsFailForTesting(bool fail);

}  // namespace Highlights
