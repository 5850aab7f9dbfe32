#pragma once

#include <functional>
#include <string>

#include <vesk/concurrent/job.h>

namespace vesk::concurrent::impl {

// A job around a callable that receives the cancelled flag.
class LambdaJob : public Job {
public:
    LambdaJob(std::function<void(bool)> callable, const std::string& name);

    // An empty callable throws std::bad_function_call, which counts as the job failing.
    void execute(bool cancelled) override;

private:
    std::function<void(bool)> callable_;
};

}  // namespace vesk::concurrent::impl
