#pragma once

#include <quennic/util/geometry.h>
#include <quennic/util/singleton.h>

namespace quorvane::strell {

// Reads the pointer position from the system. One process-wide instance,
// created on first use and never destroyed. (Windows only.)
class Cursor : public quennic::util::Singleton<Cursor, vesk::util::rw_lock,
                                               quennic::util::PlainInstanceCreator> {
public:
    // The pointer position in screen pixels; (0, 0) when it cannot be read.
    quennic::util::Point GetPosition();
};

}  // namespace quorvane::strell
