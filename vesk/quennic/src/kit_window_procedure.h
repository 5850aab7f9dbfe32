#pragma once

#include <windows.h>

namespace quennic::util::detail {

// The window procedure of the kit's window class; dispatches to the
// SystemRunLoop attached to the window.
LRESULT CALLBACK KitWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace quennic::util::detail
