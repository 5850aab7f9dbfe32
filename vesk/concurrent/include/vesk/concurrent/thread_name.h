#pragma once

#include <string>

namespace vesk::concurrent {

// Names the calling thread through the program's one thread-naming function
// (utils::set_current_thread_name), so the names of the library's threads are
// seen by its recording seam as well.
void setCurrentThreadName(const std::string& name);

}  // namespace vesk::concurrent
