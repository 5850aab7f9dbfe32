/*
 * Holds a run loop's name and job policy, and runs jobs so that no exception leaves them. A failed
 * job and a refused job are reported through the kit's log instead. An error while logging is
 * swallowed too, since both methods are noexcept.
 */
#include <quennic/util/run_loop.h>

#include <utility>

#include <quennic/util/caught_exception.h>
#include <utils/string_format.h>

#include "kit_log.h"

namespace quennic::util {

RunLoop::RunLoop(std::string name, FIFOJobExecutionPolicy policy)
    : name(std::move(name)), policy(policy) {}

RunLoop::~RunLoop() = default;

void RunLoop::RunJob(const std::string& loopName, const Job& job) noexcept {
    try {
        job();
    } catch (...) {
        try {
            QUENNIC_KIT_LOG(spdlog::level::err, "RunLoop::RunJob",
                            utils::string::format("Job of '%s' failed: %s\n", loopName.c_str(),
                                                  DescribeCaughtException().c_str()));
        } catch (...) {
            // Nothing is left to report with.
        }
    }
}

// Called after a job was refused; pending is the queue length seen at that moment.
void RunLoop::LogQueueFull(std::size_t pending) const noexcept {
    try {
        QUENNIC_KIT_LOG(spdlog::level::warn, "RunLoop::EnqueueJob",
                        utils::string::format("'%s' holds %zu pending jobs; a job was dropped\n",
                                              name.c_str(), pending));
    } catch (...) {
    }
}

}  // namespace quennic::util
