#pragma once

#include <cstdint>

namespace vesk::concurrent {

// How far a new queue is brought by its constructor.
enum class StartupState : std::uint8_t {
    created = 0,    // build only
    activated = 1,  // build, then activate
    started = 2,    // build, then activate and start
};

// Which executor runs a queue's jobs.
enum class ExecutorBackend : std::uint8_t {
    processDefault = 0,  // the process-wide default, which is the pool
    pool = 1,            // a pool of named worker threads
    async = 2,           // one asynchronous task per job
};

// The limits of JobQueue::setLimit with their accepted ranges.
enum class LimitType : std::uint8_t {
    maxEnqueuedJobs = 1,   // jobs waiting in the executor: 1 to 2^32-1, default 100000
    maxFailedRecords = 2,  // failure records kept: 0 to 2^32-1, default 100
    concurrency = 3,       // jobs running at once: 1 to 100, default 10
};

}  // namespace vesk::concurrent
