// The last line of every test program: the test runner (scripts/run-test)
// passes a GoogleTest program only when this line follows its summary, so a
// program that crashes or leaves quietly while exit destroys its statics (a
// destroyed logger used, a static of a test freed twice) fails even where the
// crash still gives exit code 0, as it can under Wine.
//
// The line is printed by the destructor of an object that is built before
// every other static object of the program: at the first priority open to
// programs, ahead of the default priority of every unit linked into the
// program, ours and the static libraries'. Static objects are destroyed in
// the reverse order of their construction, interleaved with atexit handlers
// in the reverse order of their registration, so this one goes after every
// static object of those units, every function-local static (the logging
// library's registry with its loggers and sinks, GoogleTest's own), every
// atexit handler registered once the program runs and the main thread's
// thread_local objects (the runner's own test holds a probe that leaves
// quietly from each of these places). What runs later still: the statics of
// shared libraries (built before the program's) and the C library's and
// Wine's own teardown; a crash there shows as a signal in the exit code, or
// under Wine as its "Unhandled" line, which the runner fails too.

#include <cstdio>

namespace {

class end_of_exit {
public:
    end_of_exit() = default;
    end_of_exit(const end_of_exit&) = delete;
    end_of_exit& operator=(const end_of_exit&) = delete;
    ~end_of_exit() {
        // The runner matches this text; see scripts/run-test.
        std::fputs("[nollard] exit ran to its end\n", stdout);
        std::fflush(stdout);
    }
};

const end_of_exit last_of_all __attribute__((init_priority(101)));

}  // namespace
