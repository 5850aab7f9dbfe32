/*
 * Carries out restart requests that arrive on the restart channel, each naming a component kind.
 * The kind is checked against the peer table and for an absolute install path, then counted by the
 * rate limit, then killed by executable name and, only if something was killed, started again from
 * its install path. Every outside effect goes through the restarter_platform functions, so the
 * clock, kill, start and install folder can be replaced. Paths are built once, in the constructor,
 * from the install directory.
 */
#include <vesk/diagnostic/process_restarter.h>

#include <utility>

#include <utils/string_format.h>
#include <vesk/util/suite_files.h>

#include "log.h"

namespace vesk::diagnostic {

namespace {

constexpr char kill_process_function[] = "vesk::diagnostic::ProcessRestarter::kill_process";

std::string executable_name(component_type type) {
    switch (type) {
        case component_type::agent:
            return vesk::util::platform::agent_executable_name();
        case component_type::updater:
            return vesk::util::platform::updater_executable_name();
        case component_type::nollard:
            return vesk::util::platform::nollard_executable_name();
    }
    return {};
}

// The restart starts this path with no folder of its own: only a full path
// (a drive and a separator, or a network share) names one file wherever the
// current folder is.
bool is_absolute(const std::string& path) {
    // For example, C:\x passes the drive test, \\host\share passes the share test, and an empty
    // path passes neither.
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    const bool share = path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
                       (path[1] == '\\' || path[1] == '/');
    return drive || share;
}

void log_failed_restart(component_type type) {
    VESK_DIAGNOSTIC_LOG(
        spdlog::level::err, kill_process_function,
        utils::string::format("Failed to restart %d", static_cast<std::int32_t>(type)));
}

}  // namespace

ProcessRestarter::ProcessRestarter(component_type own_type)
    : ProcessRestarter(own_type, restarter_platform::system()) {}

// component_paths_ is filled only here; install_directory is not asked again later, so a later
// change of the folder is not seen.
ProcessRestarter::ProcessRestarter(component_type own_type, restarter_platform platform)
    : own_type_(own_type), platform_(std::move(platform)) {
    const std::string install = platform_.install_directory();
    for (const component_type type :
         {component_type::agent, component_type::updater, component_type::nollard}) {
        component_paths_[type] = install + "\\" + executable_name(type);
    }
}

std::string ProcessRestarter::component_path(component_type type) const {
    const auto path = component_paths_.find(type);
    // An unknown kind gives an empty path, which is_absolute then refuses.
    return path != component_paths_.end() ? path->second : std::string();
}

bool ProcessRestarter::request_restart() {
    // at would throw for a kind missing from the table, but each of the three kinds has an entry.
    // The result is true whether or not the peer's window was found or answered.
    send_restart_request(restart_peers().at(own_type_));
    return true;
}

bool ProcessRestarter::kill_process(component_type type) {
    const auto number = static_cast<std::int32_t>(type);
    VESK_DIAGNOSTIC_LOG(spdlog::level::debug, kill_process_function,
                        utils::string::format("Received request to restart process %d", number));
    // Checked before the limit: a request that cannot be carried out must
    // not use up the restarts of a real one.
    if (!serves_restart_of(own_type_, type) || !is_absolute(component_path(type))) {
        log_failed_restart(type);
        return false;
    }
    if (!limit_.admit(platform_.now())) {
        VESK_DIAGNOSTIC_LOG(spdlog::level::warn, kill_process_function,
                            utils::string::format("Current process can't restart %d", number));
        return false;
    }
    // From here on the request counts, whatever follows.
    const std::string name = executable_name(type);
    if (name.empty()) {
        log_failed_restart(type);
        return false;
    }
    // A kill counts as success only when it reports at least one process id. With none,
    // serve_restart_request starts nothing, although the restart was already counted.
    const bool result = !platform_.kill(name).empty();
    VESK_DIAGNOSTIC_LOG(spdlog::level::debug, kill_process_function,
                        utils::string::format("Restart of process %d returned %d", number,
                                              static_cast<int>(result)));
    return result;
}

void ProcessRestarter::serve_restart_request(component_type type) {
    // A failed check, a refusal by the limit or a kill that found nothing all leave nothing to
    // start.
    if (!kill_process(type)) {
        return;
    }
    const bool started = platform_.start(component_path(type));
    VESK_DIAGNOSTIC_LOG(
        spdlog::level::debug, "vesk::diagnostic::ProcessRestarter::serve_restart_request",
        utils::string::format("Process type %d started: %d", static_cast<std::int32_t>(type),
                              static_cast<int>(started)));
}

}  // namespace vesk::diagnostic
