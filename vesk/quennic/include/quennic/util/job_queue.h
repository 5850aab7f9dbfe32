#pragma once

#include <memory>
#include <string>
#include <thread>

#include <quennic/util/run_loop.h>

namespace quennic::util {

// A named queue of jobs with one worker thread, named after the queue, that
// runs them first in, first out. The worker starts in the constructor, runs
// at normal priority on any processor, and waits for jobs.
//
// The destructor stops taking jobs, lets a running job finish and destroys the
// waiting ones without running them. It may run on the worker itself (when a
// job drops the last reference to the queue's owner): the worker then ends on
// its own once that job returns.
class JobQueue : public RunLoop {
public:
    // Throws std::system_error when the worker cannot be started.
    explicit JobQueue(std::string name, FIFOJobExecutionPolicy policy = {});
    ~JobQueue() override;

    bool EnqueueJob(Job job) override;

    // Whether the destructor has begun: from then on new jobs are refused and
    // waiting ones are dropped.
    bool IsStopping() const;

private:
    struct State;
    static void Work(std::shared_ptr<State> state);

    // Shared with the worker, which may outlive this object by one job.
    std::shared_ptr<State> state;
    std::thread worker;
};

}  // namespace quennic::util
