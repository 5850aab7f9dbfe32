#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vesk::router {

// Journals one action with the process's watchdog (g_actionsJournalWatchdog)
// for exactly its own lifetime, also when it is left by an exception. With no
// watchdog in the process it journals nothing.
class actions_journal_scope {
public:
    actions_journal_scope(const std::string& path, const std::chrono::seconds& timeout);
    ~actions_journal_scope();

    actions_journal_scope(const actions_journal_scope&) = delete;
    actions_journal_scope& operator=(const actions_journal_scope&) = delete;

    // The journaled action's id; 0 when nothing was journaled.
    std::uint64_t id() const noexcept { return id_; }

private:
    std::uint64_t id_ = 0;
    // The watchdog that journaled the action (see actions_journal_watchdog::
    // instance), so that the end is told to the same one.
    std::uint64_t watchdog_ = 0;
};

}  // namespace vesk::router
