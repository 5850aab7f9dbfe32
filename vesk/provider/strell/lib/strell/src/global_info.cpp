#include <quorvane/strell/global_info.h>

#include <quorvane/strell/spin_lock_check.h>

namespace quorvane::strell {

GlobalInfo::GlobalInfo() : jobQueue("strell::GlobalInfo") {}

void GlobalInfo::SetOwner(const std::string& newOwner, std::uint8_t newFlag) {
    vesk::util::writer_lock_guard hold(lock);
    const std::string previousOwner = owner;
    const std::uint8_t previousFlag = ownerFlag;
    owner = newOwner;
    ownerFlag = newFlag;
    // Delivery policies only queue the call, so no subscriber code runs
    // under the lock.
    Produce(&GlobalInfoEvents::OnGlobalInfoOwnerChanged, previousOwner, previousFlag, owner,
            ownerFlag);
}

void GlobalInfo::SetExternalMouseListener(bool external) {
    vesk::util::writer_lock_guard hold(lock);
    externalMouseListener = external;
}

bool GlobalInfo::IsExternalMouseListener() {
    vesk::util::reader_lock_guard hold(lock);
    return externalMouseListener;
}

bool GlobalInfo::HeartBeat() {
    return diagnostic::spinLockCheck(lock, 60000, 5);
}

}  // namespace quorvane::strell
