#pragma once

// The runner probe's faults, and the objects that strike one while exit
// destroys the statics. Built as a library of its own that the probe links
// after the shared test support, so that one of these objects lives in a unit
// that the linker places after the end-of-exit line's.

namespace nollard::runner_probe {

// Recurses until the stack overflows: each call keeps a frame of its own
// (the volatile block and the addition after the call), so the recursion is
// neither a loop nor a tail call.
int deepen(int depth);

// "overflow", "access-violation" or "quiet" (leaves at once with code 0, as
// a crash under Wine can look from outside); any other kind does nothing.
void fault(const char* kind);

// The fault that an ExitFault of the named place strikes when destroyed.
// The texts must outlive exit (the program's arguments do); they are kept
// as they are, since the statics that would hold copies may be gone by the
// time an ExitFault is destroyed.
void armExitFault(const char* kind, const char* place);

// Strikes the armed fault when destroyed, if it is of the armed place.
class ExitFault {
public:
    explicit ExitFault(const char* place) : place_(place) {}
    ExitFault(const ExitFault&) = delete;
    ExitFault& operator=(const ExitFault&) = delete;
    ~ExitFault();

private:
    const char* place_;
};

}  // namespace nollard::runner_probe
