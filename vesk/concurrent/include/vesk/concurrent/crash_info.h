#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include <vesk/concurrent/job.h>

namespace vesk::concurrent {

// The record of one job that ended with an exception. It owns the failed job,
// so whatever the job holds stays alive until the record is handed over.
class CrashInfo {
public:
    CrashInfo(std::unique_ptr<Job> job, std::uint64_t jobId, std::string jobName,
              std::exception_ptr exception);
    virtual ~CrashInfo() = default;

    CrashInfo(const CrashInfo&) = delete;
    CrashInfo& operator=(const CrashInfo&) = delete;

    Job* job() const noexcept { return job_.get(); }
    std::uint64_t jobId() const noexcept { return jobId_; }
    const std::string& jobName() const noexcept { return jobName_; }
    // A copy of the captured exception, for std::rethrow_exception.
    std::exception_ptr exception() const noexcept { return exception_; }

private:
    std::unique_ptr<Job> job_;
    std::uint64_t jobId_;
    std::string jobName_;
    std::exception_ptr exception_;
};

}  // namespace vesk::concurrent
