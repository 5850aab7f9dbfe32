/*
 * Names the calling thread by handing the name to the utils helper.
 */
#include <vesk/concurrent/thread_name.h>

#include <utils/thread_name.h>

namespace vesk::concurrent {

void setCurrentThreadName(const std::string& name) {
    utils::set_current_thread_name(name);
}

}  // namespace vesk::concurrent
