#pragma once

#include <cstdint>
#include <string>

namespace vesk::concurrent {

// One unit of work run by a job queue. Every job, accepted or not, draws its
// id from one process-wide counter that starts at 0; ids are never reused.
class Job {
public:
    // An empty name becomes "?<id>?".
    explicit Job(const std::string& name);
    virtual ~Job() = default;

    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Runs the work. cancelled is true only when the queue flushes the job
    // while it stops; the job then still runs, and should finish quickly.
    virtual void execute(bool cancelled) = 0;

    std::uint64_t id() const noexcept { return id_; }
    const std::string& name() const noexcept { return name_; }

private:
    std::uint64_t id_;
    std::string name_;
};

}  // namespace vesk::concurrent
