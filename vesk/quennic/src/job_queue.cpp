#include <quennic/util/job_queue.h>

#include <atomic>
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
    // Written under mutex; also read without it between the jobs of a batch.
    std::atomic<bool> stopping{false};
    // Set while the worker sleeps: only then does a new job need to wake it.
    bool idle = false;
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
            // this object may be touched after it. A busy worker takes the
            // job without being woken.
            if (state->idle) {
                state->idle = false;
                state->wake.notify_one();
            }
            return true;
        }
    }
    // The job was not taken, so whatever it keeps alive is still alive.
    LogQueueFull(pending);
    return false;
}

bool JobQueue::IsStopping() const {
    return state->stopping.load(std::memory_order_acquire);
}

void JobQueue::Work(std::shared_ptr<State> state) {
    utils::set_current_thread_name(state->name);
    std::deque<Job> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(state->mutex);
            while (!state->stopping && state->pending.empty()) {
                state->idle = true;
                state->wake.wait(hold);
            }
            state->idle = false;
            if (state->stopping) {
                return;
            }
            // Everything waiting at once: one lock round per batch, not per job.
            batch.swap(state->pending);
        }
        // Only the shared state is touched from here on: a job, or the
        // release of what it captured, may destroy the queue itself. The rest
        // of a batch is dropped when the destructor began meanwhile, as the
        // waiting jobs are.
        while (!batch.empty()) {
            RunJob(state->name, batch.front());
            batch.pop_front();
            if (state->stopping.load(std::memory_order_acquire)) {
                break;
            }
        }
        batch.clear();
    }
}

}  // namespace quennic::util
