#pragma once

#include <cstdint>
#include <string>

#include <quennic/util/job_queue.h>
#include <quennic/util/producer.h>
#include <quennic/util/ref_counted.h>
#include <quennic/util/singleton.h>
#include <quorvane/strell/global_info_events.h>
#include <quorvane/strell/heart_beat_source.h>
#include <vesk/util/rw_lock.h>

namespace quorvane::strell {

// The process-wide state of Strell: the owner (a peer's host id with a flag
// beside it, set from the peer-link layer, every change announced to the
// GlobalInfoEvents subscribers) and the switch that tells the mouse listener
// whether another component of the process feeds it pointer moves.
//
// Created on first request and never destroyed. In this process the first
// request comes from a static initialiser (the edge-hit bridge's), so the
// object, with its job queue, exists before the entry function runs.
class GlobalInfo : public quennic::util::Singleton<GlobalInfo>,
                   public quennic::util::Producer<GlobalInfoEvents>,
                   public diagnostic::HeartBeatSource,
                   public virtual quennic::util::RefCounted {
public:
    GlobalInfo();

    // Stores the owner and produces OnGlobalInfoOwnerChanged with the
    // previous and the new values, on every call; all under the lock.
    void SetOwner(const std::string& newOwner, std::uint8_t newFlag);

    void SetExternalMouseListener(bool external);
    bool IsExternalMouseListener();

    // Whether the lock answers: checked five times a minute apart.
    bool HeartBeat() override;

private:
    // The peer-link events arrive on this queue's worker ("strell::GlobalInfo").
    quennic::util::JobQueue jobQueue;
    std::string owner;
    std::uint8_t ownerFlag = 0;
    // Guards owner, ownerFlag and externalMouseListener.
    vesk::util::rw_lock lock;
    bool externalMouseListener = false;
};

}  // namespace quorvane::strell
