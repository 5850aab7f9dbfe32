/*
 * Reads the pointer's screen position from the system cursor information, and answers a
 * default-constructed point when that query fails.
 */
#include <quorvane/strell/cursor.h>

#include <windows.h>

namespace quorvane::strell {

quennic::util::Point Cursor::GetPosition() {
    CURSORINFO info{};
    info.cbSize = sizeof(info);  // 24 bytes on x64
    if (!GetCursorInfo(&info)) {
        return quennic::util::Point{};
    }
    return quennic::util::Point{info.ptScreenPos.x, info.ptScreenPos.y};
}

}  // namespace quorvane::strell
