#include <vesk/concurrent/thread_observer.h>

#include <mutex>

namespace vesk::concurrent {
namespace {

struct ObserverHolder {
    std::mutex mutex;
    std::weak_ptr<ThreadObserver> observer;
};

// Never destroyed: library threads may still end while the process exits.
ObserverHolder& holder() {
    static ObserverHolder* const instance = new ObserverHolder();
    return *instance;
}

[[maybe_unused]] const bool g_holderReady = (holder(), true);

std::shared_ptr<ThreadObserver> currentObserver() {
    ObserverHolder& h = holder();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.observer.lock();
}

}  // namespace

void setThreadObserver(std::weak_ptr<ThreadObserver> observer) {
    ObserverHolder& h = holder();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.observer = std::move(observer);
}

// The observer runs without the holder's mutex, so it may itself start threads.
void notifyThreadStarted() {
    if (const auto observer = currentObserver()) {
        observer->threadStarted();
    }
}

void notifyThreadStopped() {
    if (const auto observer = currentObserver()) {
        observer->threadStopped();
    }
}

}  // namespace vesk::concurrent
