#pragma once

// The suite's process kinds as the restart channel names them, and who
// restarts whom.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace vesk::diagnostic {

// A process kind of the suite (a 32-bit signed value on the wire).
enum class component_type : std::int32_t {
    agent = 0,
    updater = 1,
    nollard = 2,  // this program
};

// The restart request, sent to the hidden window of the peer's restarter.
// wParam: the sender's own component_type (low 32 bits), the kind to end and
// start again. lParam: 0, not read. The answer is always 0.
constexpr std::uint32_t WM_RESTART_COMPONENT = 0x401;

// Hidden restart windows are named this prefix plus the type in decimal.
const std::string component_window_prefix = "quorvane.tessaro.component_";

// The name of the restart window of a type, for example
// "quorvane.tessaro.component_0" for the agent (negative values keep their sign).
std::string component_window_name(component_type type);

// Whose restarter restarts a type: the agent and the updater are restarted by
// this program, this program by the agent.
const std::unordered_map<component_type, component_type>& restart_peers();

// Whether a restarter of type own carries out a request to restart
// requested: only for another kind whose restart peer is own. Anything else
// (own type, which would end the restarter itself with nothing to start it
// again, or a value that names no kind) is refused.
bool serves_restart_of(component_type own, component_type requested);

}  // namespace vesk::diagnostic
