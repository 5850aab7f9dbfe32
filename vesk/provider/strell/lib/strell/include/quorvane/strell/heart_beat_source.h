#pragma once

namespace quorvane::strell::diagnostic {

// Something whose lock can be checked for liveness.
class HeartBeatSource {
public:
    virtual ~HeartBeatSource() = default;

    // Whether the implementer's lock answered.
    virtual bool HeartBeat() = 0;
};

}  // namespace quorvane::strell::diagnostic
