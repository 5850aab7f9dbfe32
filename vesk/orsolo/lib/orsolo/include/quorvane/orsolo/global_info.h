#pragma once

#include <cstdint>
#include <string>

#include <quennic/util/producer.h>
#include <quennic/util/ref_counted.h>
#include <quennic/util/singleton.h>
#include <quorvane/orsolo/global_info_events.h>
#include <vesk/util/rw_lock.h>

namespace quorvane::orsolo {

// The peer-link layer's defaults (its name and three ports) and the
// producer of its global events. One per process, created on first request
// and never destroyed. Nothing in this program reads the defaults; no code
// of it opens a port. The settings are constant; the lock is there for
// link code that would change them (not in this program).
class GlobalInfo : public quennic::util::Singleton<GlobalInfo>,
                   public quennic::util::Producer<GlobalInfoEvents>,
                   public virtual quennic::util::RefCounted {
public:
    GlobalInfo() = default;

    const std::string name = "orsolo";
    const std::uint16_t firstPort = 59866;
    const std::uint16_t secondPort = 59867;
    const std::uint16_t thirdPort = 59868;
    const std::string textSetting;
    const bool firstFlag = false;
    const bool secondFlag = false;
    const bool thirdFlag = false;
    vesk::util::rw_lock lock;
};

}  // namespace quorvane::orsolo
