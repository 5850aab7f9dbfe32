#include <quorvane/nollard/edge_hits_backlog.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

#include <quorvane/strell/log.h>
#include <utils/string_format.h>

namespace Quorvane::Nollard {

struct edge_hits_backlog::state {
    struct hit {
        quennic::util::RefCounted::SharedPtr<quorvane::strell::EdgesEvents> subscriber;
        Call call;
    };

    state(quennic::util::RunLoop& runLoop, std::size_t capacity)
        : runLoop(runLoop), capacity(std::max<std::size_t>(capacity, 1)) {}

    // Queues the job that hands the oldest waiting hit over. Called with
    // jobQueued just set, outside the lock.
    static void queue_job(const std::shared_ptr<state>& self) {
        if (!self->runLoop.EnqueueJob([self] { run_oldest(self); })) {
            // The loop takes no more jobs (it is being destroyed): the next
            // hit tries again.
            std::lock_guard<std::mutex> hold(self->mutex);
            self->jobQueued = false;
        }
    }

    // On the run loop: the oldest waiting hit, and the job for the next one
    // queued first, so that a subscriber that raises loses only its own hit.
    static void run_oldest(const std::shared_ptr<state>& self) {
        hit oldest;
        bool more = false;
        {
            std::lock_guard<std::mutex> hold(self->mutex);
            if (self->waiting.empty()) {
                self->jobQueued = false;
                return;
            }
            oldest = std::move(self->waiting.front());
            self->waiting.pop_front();
            more = !self->waiting.empty();
            if (!more) {
                self->jobQueued = false;
                self->dropping = false;
            }
        }
        if (more) {
            queue_job(self);
        }
        oldest.call->Invoke(*oldest.subscriber);
    }

    quennic::util::RunLoop& runLoop;
    const std::size_t capacity;
    mutable std::mutex mutex;
    // Under mutex: the hits not yet handed over, oldest first; whether a job
    // of the backlog waits on the run loop; whether hits were dropped since
    // the backlog was last empty.
    std::deque<hit> waiting;
    bool jobQueued = false;
    bool dropping = false;
};

edge_hits_backlog::edge_hits_backlog(quennic::util::RunLoop& runLoop, std::size_t capacity)
    : shared(std::make_shared<state>(runLoop, capacity)) {}

void edge_hits_backlog::Deliver(
    quennic::util::RefCounted::SharedPtr<quorvane::strell::EdgesEvents> subscriber, Call call) {
    // Released outside the lock: the last reference to an edge may go with it.
    state::hit dropped;
    bool firstDrop = false;
    bool queueJob = false;
    {
        std::lock_guard<std::mutex> hold(shared->mutex);
        if (shared->waiting.size() >= shared->capacity) {
            dropped = std::move(shared->waiting.front());
            shared->waiting.pop_front();
            firstDrop = !shared->dropping;
            shared->dropping = true;
        }
        shared->waiting.push_back(state::hit{std::move(subscriber), std::move(call)});
        queueJob = !shared->jobQueued;
        shared->jobQueued = true;
    }
    if (firstDrop) {
        QUORVANE_STRELL_LOG(
            spdlog::level::warn, "edge_hits_backlog::Deliver",
            utils::string::format("Listener windows are slow: %zu edge hits wait and the oldest "
                                  "are dropped\n",
                                  shared->capacity));
    }
    if (queueJob) {
        state::queue_job(shared);
    }
}

std::size_t edge_hits_backlog::waiting() const {
    std::lock_guard<std::mutex> hold(shared->mutex);
    return shared->waiting.size();
}

}  // namespace Quorvane::Nollard
