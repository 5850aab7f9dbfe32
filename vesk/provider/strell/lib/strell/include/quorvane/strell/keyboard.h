#pragma once

#include <quennic/util/singleton.h>

namespace quorvane::strell {

// Reads the state of the Ctrl keys from the system. One process-wide
// instance, created on first use and never destroyed. (Windows only.)
class Keyboard : public quennic::util::Singleton<Keyboard, vesk::util::rw_lock,
                                                 quennic::util::PlainInstanceCreator> {
public:
    // Whether the left or the right Ctrl key is down now.
    bool IsCtrlKeyDown();
};

}  // namespace quorvane::strell
