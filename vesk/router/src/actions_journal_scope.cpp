#include <vesk/router/actions_journal_scope.h>

#include <vesk/router/actions_journal_watchdog.h>

namespace vesk::router {

actions_journal_scope::actions_journal_scope(const std::string& path,
                                             const std::chrono::seconds& timeout) {
    if (g_actionsJournalWatchdog) {
        watchdog_ = g_actionsJournalWatchdog->instance();
        id_ = g_actionsJournalWatchdog->add_action(path, timeout);
    }
}

actions_journal_scope::~actions_journal_scope() {
    // Ids restart at 1 in another watchdog: only the one that journaled the
    // action may remove it, and only while the process still holds it.
    if (id_ != 0 && g_actionsJournalWatchdog && g_actionsJournalWatchdog->instance() == watchdog_) {
        g_actionsJournalWatchdog->remove_action(id_);
    }
}

}  // namespace vesk::router
