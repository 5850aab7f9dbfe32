/*
 * Holds the owner's id and flag and whether the mouse listener is external, all under one
 * reader/writer lock. Owner changes arrive in two ways: as SetOwnerPacket packets through the
 * global packet channel, and as the disconnection of the owning host. Both are delivered onto the
 * object's own job queue. Each owner change is produced as OnGlobalInfoOwnerChanged with the
 * previous and the new owner and flag.
 */
#include <quorvane/strell/global_info.h>

#include <cstring>

#include <quennic/util/caught_exception.h>
#include <quennic/util/exception.h>
#include <quorvane/orsolo/connection_mgr.h>
#include <quorvane/orsolo/global_info.h>
#include <quorvane/orsolo/set_owner_packet.h>
#include <quorvane/strell/log.h>
#include <quorvane/strell/spin_lock_check.h>
#include <utils/string_format.h>

namespace quorvane::strell {

GlobalInfo::GlobalInfo() : jobQueue("strell::GlobalInfo") {
    // Last, when everything the handlers touch exists.
    using ConnectionMgrPolicy =
        quennic::util::Producer<orsolo::ConnectionMgrEvents>::RunLoopEventDeliveryPolicy;
    orsolo::ConnectionMgr::GetInstance()->Subscribe(
        *this, quennic::util::MakeShared<ConnectionMgrPolicy>(jobQueue));
    using GlobalInfoPolicy =
        quennic::util::Producer<orsolo::GlobalInfoEvents>::RunLoopEventDeliveryPolicy;
    orsolo::GlobalInfo::GetInstance()->Subscribe(
        *this, quennic::util::MakeShared<GlobalInfoPolicy>(jobQueue));
}

// The previous values are copied before the assignment so the event can carry both. There is no
// equality check, so setting the same owner again still produces an event.
void GlobalInfo::SetOwner(const std::string& newOwner, std::uint8_t newFlag) {
    vesk::util::writer_lock_guard hold(lock);
    const std::string previousOwner = owner;
    const std::uint8_t previousFlag = ownerFlag;
    owner = newOwner;
    ownerFlag = newFlag;
    // Delivery policies only queue the call, so no subscriber code runs
    // under the lock.
    Produce(&strell::GlobalInfoEvents::OnGlobalInfoOwnerChanged, previousOwner, previousFlag, owner,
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

// For example, when host "h1" owns and "h1" disconnects, the owner is cleared with flag 0 and the
// event reports "h1" as previous. A disconnect of any other host leaves the owner alone.
void GlobalInfo::OnConnectionMgrHostDisconnected(const std::string& hostId) {
    bool owned = false;
    {
        vesk::util::reader_lock_guard hold(lock);
        owned = hostId == owner;
    }
    // SetOwner takes the lock exclusively: the shared hold is gone by then.
    if (owned) {
        SetOwner(std::string(), 0);
    }
}

// Only packets of type SetOwnerPacket change anything; other types return quietly. A null packet,
// or one whose type name does not match its class, raises. Every exception is logged at error
// level instead of leaving the handler.
void GlobalInfo::OnGlobalInfoGlobalPacket(orsolo::GlobalInfoEvents::TunnelPtr /*tunnel*/,
                                          orsolo::GlobalInfoEvents::PacketPtr packet) {
    static constexpr const char* function =
        "quorvane::strell::GlobalInfo::OnGlobalInfoGlobalPacket";
    try {
        if (!packet) {
            quennic::util::ThrowSystemError(QUENNIC_HERE, quennic::util::ErrorInvalidParameter);
        }
        if (std::strcmp(packet->Type(), "SetOwnerPacket") != 0) {
            return;
        }
        // The name only selects the case; the cast checks that the object really is that class.
        const auto* setOwner = dynamic_cast<const orsolo::SetOwnerPacket*>(packet.Get());
        if (setOwner == nullptr) {
            quennic::util::ThrowException(QUENNIC_HERE, quennic::util::ErrorInvalidParameter,
                                          "A packet named SetOwnerPacket is not one.");
        }
        if (detail::WouldLog(spdlog::level::debug)) {
            QUORVANE_STRELL_LOG(
                spdlog::level::debug, function,
                utils::string::format("Received SetOwnerPacket: prev: %s, curr: %s\n",
                                      setOwner->previousOwner.c_str(),
                                      setOwner->currentOwner.c_str()));
        }
        SetOwner(setOwner->currentOwner, setOwner->flag);
    } catch (...) {
        QUORVANE_STRELL_LOG(
            spdlog::level::err, function,
            utils::string::format("%s\n", quennic::util::DescribeCaughtException().c_str()));
    }
    // The packet reference goes with the parameter, on every path.
}

// Reports the lock's state through the shared spin-lock check.
bool GlobalInfo::HeartBeat() {
    return diagnostic::spinLockCheck(lock, 60000, 5);
}

}  // namespace quorvane::strell
