/*
 * Gives each component kind the title of its hidden restart window and holds the table of which
 * kind restarts which. A request is served only when that table names own as the requested kind's
 * restarter.
 */
#include <vesk/diagnostic/component_type.h>

namespace vesk::diagnostic {

std::string component_window_name(component_type type) {
    return component_window_prefix + std::to_string(static_cast<std::int32_t>(type));
}

const std::unordered_map<component_type, component_type>& restart_peers() {
    static const std::unordered_map<component_type, component_type> peers = {
        {component_type::agent, component_type::nollard},
        {component_type::nollard, component_type::agent},
        {component_type::updater, component_type::nollard},
    };
    return peers;
}

bool serves_restart_of(component_type own, component_type requested) {
    if (requested == own) {
        return false;
    }
    const auto peer = restart_peers().find(requested);
    // Kinds absent from the table, such as 3 or -1, are refused.
    return peer != restart_peers().end() && peer->second == own;
}

}  // namespace vesk::diagnostic
