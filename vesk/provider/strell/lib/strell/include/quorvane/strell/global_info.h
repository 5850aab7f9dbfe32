#pragma once

#include <cstdint>
#include <string>

#include <quennic/util/job_queue.h>
#include <quennic/util/producer.h>
#include <quennic/util/ref_counted.h>
#include <quennic/util/singleton.h>
#include <quennic/util/subscriber.h>
#include <quorvane/orsolo/connection_mgr_events.h>
#include <quorvane/orsolo/global_info_events.h>
#include <quorvane/strell/global_info_events.h>
#include <quorvane/strell/heart_beat_source.h>
#include <vesk/util/rw_lock.h>

namespace quorvane::strell {

// The process-wide state of Strell: the owner (a peer's host id with a flag
// beside it, set from the peer-link layer, every change announced to the
// GlobalInfoEvents subscribers) and the switch that tells the mouse listener
// whether another component of the process feeds it pointer moves.
//
// It follows the peer-link layer: a received "SetOwnerPacket" sets the
// owner, the disconnection of the owning host clears it. Those events
// arrive as jobs on its own queue. Subscribing to them creates the Orsolo
// connection manager and global settings.
//
// Created on first request and never destroyed. In this process the first
// request comes from a static initialiser (the edge-hit bridge's), so the
// object, with its job queue and the Orsolo singletons, exists before the
// entry function runs.
class GlobalInfo : public quennic::util::Singleton<GlobalInfo>,
                   public quennic::util::Subscriber<orsolo::ConnectionMgrEvents>,
                   public quennic::util::Subscriber<orsolo::GlobalInfoEvents>,
                   public quennic::util::Producer<strell::GlobalInfoEvents>,
                   public diagnostic::HeartBeatSource,
                   public virtual quennic::util::RefCounted {
public:
    // Raises the kit exception when an Orsolo singleton cannot be created.
    GlobalInfo();

    // Stores the owner and produces OnGlobalInfoOwnerChanged with the
    // previous and the new values, on every call; all under the lock.
    void SetOwner(const std::string& newOwner, std::uint8_t newFlag);

    void SetExternalMouseListener(bool external);
    bool IsExternalMouseListener();

    // Whether the lock answers: checked five times a minute apart.
    bool HeartBeat() override;

    // Clears the owner when hostId is exactly the owner's.
    void OnConnectionMgrHostDisconnected(const std::string& hostId) override;

    // Sets the owner from a "SetOwnerPacket"; other packets are ignored.
    // Nothing escapes: a failure is logged and leaves the owner as it was.
    //
    // The sender is not checked: no peer link exists in this program. Once
    // links exist, the packet must be taken only from an authenticated
    // tunnel whose host is the owner it claims.
    void OnGlobalInfoGlobalPacket(orsolo::GlobalInfoEvents::TunnelPtr tunnel,
                                  orsolo::GlobalInfoEvents::PacketPtr packet) override;

private:
    // The peer-link events arrive on this queue's worker ("strell::GlobalInfo").
    quennic::util::JobQueue jobQueue;
    // Settings that nothing in this program reads or changes.
    std::string textSetting;
    std::int32_t firstSetting = 3;
    std::int32_t secondSetting = 3;
    std::int32_t thirdSetting = 75;
    std::string owner;
    std::uint8_t ownerFlag = 0;
    // Guards owner, ownerFlag and externalMouseListener.
    vesk::util::rw_lock lock;
    bool externalMouseListener = false;
};

}  // namespace quorvane::strell
