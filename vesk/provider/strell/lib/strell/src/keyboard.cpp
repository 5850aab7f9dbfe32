#include <quorvane/strell/keyboard.h>

#include <windows.h>

namespace quorvane::strell {

bool Keyboard::IsCtrlKeyDown() {
    // The high bit of the answer says the key is down now.
    return (GetAsyncKeyState(VK_LCONTROL) & 0x8000) != 0 ||
           (GetAsyncKeyState(VK_RCONTROL) & 0x8000) != 0;
}

}  // namespace quorvane::strell
