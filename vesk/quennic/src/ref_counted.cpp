/*
 * Deletes the object itself, so it must have been created with plain new.
 */
#include <quennic/util/ref_counted.h>

namespace quennic::util {

void RefCounted::DestroyOnLastRelease() const noexcept {
    delete this;
}

}  // namespace quennic::util
