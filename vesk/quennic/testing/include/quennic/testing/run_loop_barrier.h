#pragma once

#include <chrono>
#include <future>
#include <memory>

#include <quennic/util/run_loop.h>

namespace quennic::testing {

// Waits until runLoop has run every job queued before this call; false when
// that takes longer than timeout or the loop refuses the marker job.
inline bool DrainRunLoop(util::RunLoop& runLoop,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto reached = std::make_shared<std::promise<void>>();
    std::future<void> done = reached->get_future();
    if (!runLoop.EnqueueJob([reached] { reached->set_value(); })) {
        return false;
    }
    return done.wait_for(timeout) == std::future_status::ready;
}

}  // namespace quennic::testing
