/*
 * A namespace-scope object of this unit records, during static initialisation, whether the Orsolo
 * connection manager and settings singletons exist before the first Strell GlobalInfo::GetInstance
 * call and again after it, plus their subscriber counts. The test then checks that the first state
 * creates each singleton once. It also checks that a second GlobalInfo only adds a subscriber to
 * the same two objects.
 */
#include <cstddef>

#include <gtest/gtest.h>

#include <quennic/stream/adapters.h>
#include <quorvane/orsolo/connection_mgr.h>
#include <quorvane/orsolo/global_info.h>
#include <quorvane/strell/global_info.h>

namespace {

using quennic::stream::Adapters;
using quennic::util::MakeShared;
using quorvane::orsolo::ConnectionMgr;
using OrsoloGlobalInfo = quorvane::orsolo::GlobalInfo;
using quorvane::strell::GlobalInfo;

// What this program does before its entry function: the edge-hit bridge's
// static initialiser requests the Strell state. Recorded here from a static
// initialiser of this unit.
struct AtStartup {
    // The "Before" readings use GetExistingInstance, which does not create anything, so a null
    // there shows the singleton was not made ahead of the Strell state.
    AtStartup() {
        managerBefore = ConnectionMgr::GetExistingInstance();
        settingsBefore = OrsoloGlobalInfo::GetExistingInstance();
        info = GlobalInfo::GetInstance();
        manager = ConnectionMgr::GetExistingInstance();
        settings = OrsoloGlobalInfo::GetExistingInstance();
        // The counts stay 0 when either singleton is missing; the test's ASSERT_NE on the pointers
        // stops it before those zeros are compared.
        if (manager != nullptr && settings != nullptr) {
            managerSubscribers = manager->GetSubscriberCount();
            settingsSubscribers = settings->GetSubscriberCount();
            adapterSubscribers = Adapters::GetInstance()->GetSubscriberCount();
        }
    }
    ConnectionMgr* managerBefore = nullptr;
    OrsoloGlobalInfo* settingsBefore = nullptr;
    GlobalInfo* info = nullptr;
    ConnectionMgr* manager = nullptr;
    OrsoloGlobalInfo* settings = nullptr;
    std::size_t managerSubscribers = 0;
    std::size_t settingsSubscribers = 0;
    std::size_t adapterSubscribers = 0;
};
// Built before any test body runs, so the readings show start-up order, not test order.
const AtStartup startup;

TEST(GlobalInfoAtStartup, FirstStateCreatesEachOrsoloSingletonOnce) {
    EXPECT_EQ(startup.managerBefore, nullptr);
    EXPECT_EQ(startup.settingsBefore, nullptr);
    ASSERT_NE(startup.info, nullptr);
    ASSERT_NE(startup.manager, nullptr);
    ASSERT_NE(startup.settings, nullptr);
    EXPECT_EQ(startup.managerSubscribers, 1u);
    EXPECT_EQ(startup.settingsSubscribers, 1u);
    EXPECT_EQ(startup.adapterSubscribers, 1u) << "one manager watches the adapters";

    // Another state subscribes to the same two objects; no manager is made.
    const auto second = MakeShared<GlobalInfo>();
    // GetInstance returning the recorded pointers shows the second state reused the existing
    // singletons instead of replacing them.
    EXPECT_EQ(ConnectionMgr::GetInstance(), startup.manager);
    EXPECT_EQ(OrsoloGlobalInfo::GetInstance(), startup.settings);
    EXPECT_EQ(startup.manager->GetSubscriberCount(), 2u);
    EXPECT_EQ(startup.settings->GetSubscriberCount(), 2u);
    // The count stays 1 because the single manager subscribes to the adapters, not each state.
    EXPECT_EQ(Adapters::GetInstance()->GetSubscriberCount(), 1u);
    EXPECT_FALSE(startup.manager->GetTimer().IsArmed());
}

}  // namespace
