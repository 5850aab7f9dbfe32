#pragma once

#include <utils/non_copyable.h>

namespace vesk::util {

// Base of the process singletons held by global owners (the feature-flag set,
// the watchdog, the restart channel). The two hooks are placeholders for
// derived classes; nothing in this process overrides or calls them.
template <class T>
class singleton : private utils::object_oriented::NonCopyable {
public:
    virtual ~singleton() = default;

    virtual void on_instance_created() {}
    virtual void on_instance_released() {}

protected:
    singleton() = default;

private:
    bool created_ = false;
};

}  // namespace vesk::util
