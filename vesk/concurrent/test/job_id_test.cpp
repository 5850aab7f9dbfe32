#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <utils/thread_name.h>

#include <vesk/concurrent/job_queue.h>

namespace {

// Built before the first test and destroyed at process exit, after gtest's
// own statics: a queue torn down this late must still find the library's log
// sink (a refused enqueue writes a line to it) instead of freed memory.
struct LateQueue {
    ~LateQueue() {
        vesk::concurrent::JobQueue queue(vesk::concurrent::StartupState::started,
                                         vesk::concurrent::ExecutorBackend::pool);
        queue.setLimit(vesk::concurrent::LimitType::maxEnqueuedJobs, 1);
        queue.enqueue([](bool) {}, "late");
        queue.enqueue([](bool) {}, "late");
        queue.enqueue([](bool) {}, "late");
    }
} g_lateQueue;

std::mutex g_mutex;
std::vector<std::string> g_names;

void record(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_names.push_back(name);
}

// Runs in a process of its own: the first jobs of the process have ids 0 and 1.
TEST(JobIds, FreshProcess_FirstUnnamedJobsAreZeroAndOne) {
    utils::set_thread_name_recorder(&record);
    std::atomic<int> done{0};
    {
        vesk::concurrent::JobQueue queue(vesk::concurrent::StartupState::created,
                                         vesk::concurrent::ExecutorBackend::async);
        queue.setName("q");
        queue.activate();
        queue.start();
        ASSERT_TRUE(queue.enqueue([&](bool) { ++done; }, ""));
        ASSERT_TRUE(queue.enqueue([&](bool) { ++done; }, ""));
    }
    utils::set_thread_name_recorder(nullptr);
    EXPECT_EQ(done, 2);
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const char* name : {"q-0-?0?", "q-1-?1?"}) {
        EXPECT_NE(std::find(g_names.begin(), g_names.end(), name), g_names.end()) << name;
    }
}

}  // namespace
