#pragma once

#include <memory>

namespace vesk::concurrent {

// Told when a thread of the library (pool worker, pump, asynchronous task)
// starts and ends. Called on that thread, without any library lock held.
class ThreadObserver {
public:
    virtual ~ThreadObserver() = default;
    virtual void threadStarted() = 0;
    virtual void threadStopped() = 0;
};

// Installs the observer; an empty reference removes it. The caller keeps the
// observer alive; once it is gone, nothing is called.
void setThreadObserver(std::weak_ptr<ThreadObserver> observer);

// Called first and last on every library thread; do nothing without an observer.
void notifyThreadStarted();
void notifyThreadStopped();

}  // namespace vesk::concurrent
