#pragma once

// The one instance of a plane class. The controller holds the only lasting
// strong reference and a plane's worker holds one while its window runs, so
// the factory keeps a weak reference and makes a new plane only when the old
// one has ended.

#include <memory>
#include <mutex>

namespace Highlights {

template <class Plane>
class PlaneInstance {
public:
    // The existing plane, or a new one made by make() (called under the
    // factory's lock; it returns a shared pointer to the new plane).
    template <class Make>
    static std::shared_ptr<Plane> Get(Make make) {
        std::lock_guard<std::mutex> lock(sInstanceMutex);
        if (auto existing = sInstance.lock()) {
            return existing;
        }
        std::shared_ptr<Plane> created = make();
        sInstance = created;
        return created;
    }

    // The plane while it exists; empty otherwise. For window procedures and
    // workers, which reach their plane only through the factory.
    static std::shared_ptr<Plane> Current() {
        std::lock_guard<std::mutex> lock(sInstanceMutex);
        return sInstance.lock();
    }

private:
    // Constant-initialised, so usable before the entry function runs.
    static inline std::mutex sInstanceMutex;
    static inline std::weak_ptr<Plane> sInstance;
};

}  // namespace Highlights
