/*
 * Checks the window-title format, the contents of the peer table and, case by case, which
 * requested kinds each kind serves.
 */
#include <vesk/diagnostic/component_type.h>

#include <gtest/gtest.h>

namespace {

using vesk::diagnostic::component_type;
using vesk::diagnostic::component_window_name;
using vesk::diagnostic::restart_peers;
using vesk::diagnostic::serves_restart_of;

TEST(ComponentWindowName, Table) {
    EXPECT_EQ(component_window_name(component_type::agent), "quorvane.tessaro.component_0");
    EXPECT_EQ(component_window_name(component_type::updater), "quorvane.tessaro.component_1");
    EXPECT_EQ(component_window_name(component_type::nollard), "quorvane.tessaro.component_2");
    // A value outside the enum is still named by its signed number.
    EXPECT_EQ(component_window_name(static_cast<component_type>(-7)),
              "quorvane.tessaro.component_-7");
}

TEST(RestartPeers, AgentAndUpdaterByThisProgram_ThisProgramByTheAgent) {
    // Three entries, so no other kind has a restarter.
    EXPECT_EQ(restart_peers().size(), 3u);
    EXPECT_EQ(restart_peers().at(component_type::agent), component_type::nollard);
    EXPECT_EQ(restart_peers().at(component_type::updater), component_type::nollard);
    EXPECT_EQ(restart_peers().at(component_type::nollard), component_type::agent);
}

TEST(ServesRestartOf, OnlyKindsWhosePeerIsTheRestarter) {
    struct Case {
        component_type own;
        int requested;
        bool served;
    };
    // Nollard serves the agent and the updater because both map to it. The agent serves only
    // nollard, and the updater serves nobody because no entry maps to it.
    const Case cases[] = {
        {component_type::nollard, 0, true},  {component_type::nollard, 1, true},
        {component_type::nollard, 2, false},  // itself
        {component_type::nollard, 3, false}, {component_type::nollard, -1, false},
        {component_type::agent, 2, true},    {component_type::agent, 0, false},
        {component_type::agent, 1, false},  // the updater is not the agent's to restart
        {component_type::updater, 0, false}, {component_type::updater, 2, false},
    };
    for (const Case& c : cases) {
        // The message names both kinds, so a failing row can be found.
        EXPECT_EQ(serves_restart_of(c.own, static_cast<component_type>(c.requested)), c.served)
            << "own " << static_cast<int>(c.own) << ", requested " << c.requested;
    }
}

}  // namespace
