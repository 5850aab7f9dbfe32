#include <quennic/util/job_queue.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include <utils/thread_name.h>

namespace quennic::util {

struct JobQueue::State {
    explicit State(std::string name) : name(std::move(name)) {}

    const std::string name;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> pending;
    bool stopping = false;
};

JobQueue::JobQueue(std::string name, FIFOJobExecutionPolicy policy)
    : RunLoop(std::move(name), policy), state(std::make_shared<State>(GetName())) {
    worker = std::thread(&JobQueue::Work, state);
}

JobQueue::~JobQueue() {
    std::deque<Job> cancelled;
    {
        std::lock_guard<std::mutex> hold(state->mutex);
        state->stopping = true;
        cancelled.swap(state->pending);
    }
    state->wake.notify_all();
    if (worker.get_id() == std::this_thread::get_id()) {
        worker.detach();
    } else if (worker.joinable()) {
        worker.join();
    }
    // The cancelled jobs are destroyed here, outside the lock: their captures
    // may release references whose owners take locks of their own.
}

bool JobQueue::EnqueueJob(Job job) {
    std::size_t pending = 0;
    {
        std::lock_guard<std::mutex> hold(state->mutex);
        if (state->stopping) {
            return false;
        }
        pending = state->pending.size();
        if (pending < GetMaxPendingJobs()) {
            state->pending.push_back(std::move(job));
            // Woken under the lock: once it is released the job may run and
            // drop the last reference to this queue's owner, so nothing of
            // this object may be touched after it.
            state->wake.notify_one();
            return true;
        }
    }
    // The job was not taken, so whatever it keeps alive is still alive.
    LogQueueFull(pending);
    return false;
}

void JobQueue::Work(std::shared_ptr<State> state) {
    utils::set_current_thread_name(state->name);
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> hold(state->mutex);
            state->wake.wait(hold, [&] { return state->stopping || !state->pending.empty(); });
            if (state->stopping) {
                return;
            }
            job = std::move(state->pending.front());
            state->pending.pop_front();
        }
        // Only the shared state is touched from here on: the job, or the
        // release of what it captured, may destroy the queue itself.
        RunJob(state->name, job);
        job = nullptr;
    }
}

}  // namespace quennic::util
