#pragma once

#include <exception>
#include <string>

namespace vesk::concurrent {

// The library's own error: misuse of a queue's life cycle, a refused job, a
// bad limit. Every construction writes a debug line to the library's log sink,
// even when the exception is caught at once.
class ConcurrentException : public std::exception {
public:
    explicit ConcurrentException(const std::string& message);
    ~ConcurrentException() override = default;

    const char* what() const noexcept override;

private:
    std::string message_;
};

}  // namespace vesk::concurrent
