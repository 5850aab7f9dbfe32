/*
 * Wraps a std::thread that runs the virtual Run under the thread's name. It records the system
 * thread id and a finished flag for other threads, and logs rather than propagates any exception
 * Run throws. Create starts it at most once, and Join and the destructor wait for it unless they
 * are called on that same thread.
 */
#include <quennic/util/thread.h>

#include <quennic/util/caught_exception.h>
#include <quennic/util/exception.h>
#include <utils/string_format.h>
#include <utils/thread_name.h>

#include "kit_log.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quennic::util {

Thread::Thread(std::string name) : name(std::move(name)) {}

Thread::~Thread() {
    // Join skips the current thread, so a thread that destroys its own Thread object does not try
    // to join itself.
    Join();
    if (thread.joinable()) {
        // Destroyed on its own thread: the thread ends by itself.
        thread.detach();
    }
}

void Thread::Create(std::int32_t priority, std::uint32_t affinity) {
    if (priority != NormalPriority || affinity != NoAffinity) {
        ThrowSystemError(QUENNIC_HERE, ErrorNotSupported);
    }
    if (thread.joinable()) {
        ThrowException(QUENNIC_HERE, ErrorInvalidParameter, "Thread '%s' was already created.",
                       name.c_str());
    }
    thread = std::thread(&Thread::Entry, this);
}

void Thread::Join() {
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) {
        thread.join();
    }
}

void Thread::Entry() noexcept {
#ifdef _WIN32
    systemId.store(GetCurrentThreadId(), std::memory_order_release);
#endif
    try {
        utils::set_current_thread_name(name);
        Run();
    } catch (...) {
        try {
            QUENNIC_KIT_LOG(spdlog::level::err, "Thread::Entry",
                            utils::string::format("Thread '%s' ended by an exception: %s\n",
                                                  name.c_str(), DescribeCaughtException().c_str()));
        } catch (...) {
        }
    }
    // Stored last with release order, so a reader that loads the flag with acquire also sees every
    // write the thread made.
    finished.store(true, std::memory_order_release);
}

}  // namespace quennic::util
