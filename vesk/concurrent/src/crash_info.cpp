/*
 * A failed job's record: it owns the job and keeps the job's id, its name and the exception it
 * threw.
 */
#include <vesk/concurrent/crash_info.h>

#include <utility>

namespace vesk::concurrent {

CrashInfo::CrashInfo(std::unique_ptr<Job> job, std::uint64_t jobId, std::string jobName,
                     std::exception_ptr exception)
    : job_(std::move(job)),
      jobId_(jobId),
      jobName_(std::move(jobName)),
      exception_(std::move(exception)) {}

}  // namespace vesk::concurrent
