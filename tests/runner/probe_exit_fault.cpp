#include "probe_exit_fault.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nollard::runner_probe {
namespace {

const char* armedKind = "";
const char* armedPlace = "";

// A static of a library linked after the shared test support: with mingw,
// whose runtime builds the statics of the default priority from the last
// unit linked to the first, it is built before an end-of-exit object of that
// priority would be, so destroyed after it.
ExitFault libraryFault("library");

}  // namespace

int deepen(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth < 0) {
        return frame[0];
    }
    return deepen(depth + 1) + frame[0];
}

void fault(const char* kind) {
    std::fflush(stdout);
    if (std::strcmp(kind, "overflow") == 0) {
        std::printf("%d\n", deepen(0));
    } else if (std::strcmp(kind, "access-violation") == 0) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    } else if (std::strcmp(kind, "quiet") == 0) {
        std::_Exit(0);
    }
}

void armExitFault(const char* kind, const char* place) {
    armedKind = kind;
    armedPlace = place;
}

ExitFault::~ExitFault() {
    if (std::strcmp(armedPlace, place_) == 0) {
        fault(armedKind);
    }
}

}  // namespace nollard::runner_probe
