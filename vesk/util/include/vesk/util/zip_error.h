#pragma once

#include <string>

namespace vesk::util {

// Why a ZipWriter call failed. The writer's own failures all carry code 0;
// the message is the whole explanation.
struct ZipError {
    std::string message;
    int code = 0;
};

}  // namespace vesk::util
