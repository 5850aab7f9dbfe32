#include <vesk/concurrent/job.h>

#include <atomic>

namespace vesk::concurrent {
namespace {

// Trivially destructible, so jobs made during process exit still get ids.
std::atomic<std::uint64_t> g_nextJobId{0};

}  // namespace

Job::Job(const std::string& name) : id_(g_nextJobId.fetch_add(1)), name_(name) {
    if (name_.empty()) {
        name_ = "?" + std::to_string(id_) + "?";
    }
}

}  // namespace vesk::concurrent
