#include <string>
#include <utility>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

namespace {

const char* const k_schema_files[] = {
    "vesk/protocol/strell.proto",          "vesk/protocol/util.proto",
    "vesk/protocol/application.proto",     "vesk/common_protocol/crash_reporting.proto",
    "vesk/common_protocol/settings.proto", "vesk/common_protocol/updates.proto",
    "vesk/common_protocol/message.proto",
};

// What the generated pool held when main began, before any test ran. This
// program names no generated class: only the way the schemas are linked
// decides whether they registered.
std::vector<std::pair<std::string, bool>> g_found_at_start;

TEST(SchemaRegistration, AllSevenFiles_AreInTheGeneratedPoolAtTheStartOfMain) {
    ASSERT_EQ(g_found_at_start.size(), 7u);
    for (const auto& [name, found] : g_found_at_start) {
        EXPECT_TRUE(found) << name << " was not registered before main";
    }
}

TEST(SchemaRegistration, EdgeHit_IsFoundByItsFullName) {
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    EXPECT_NE(pool->FindMessageTypeByName("vesk.protocol.strell.EdgeHit"), nullptr);
    EXPECT_NE(pool->FindMessageTypeByName("vesk.protocol.updates.Depot.Reinstall"), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    for (const char* name : k_schema_files) {
        g_found_at_start.emplace_back(name, pool->FindFileByName(name) != nullptr);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
