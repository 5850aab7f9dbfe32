#include <nollard/win/instance_mapping.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Nollard::CreateInstanceMapping;
using Nollard::InstanceClaim;
using Nollard::UniqueHandle;

std::wstring UniqueName(const wchar_t* what) {
    return std::wstring(L"VeskInstanceCheck_MMF_test_") + what + L"_" +
           std::to_wstring(GetCurrentProcessId());
}

TEST(InstanceMapping, NameOfThisExecutable) {
    EXPECT_EQ(Nollard::GetInstanceMappingName(), L"VeskInstanceCheck_MMF_nollard_app_tests");
}

TEST(InstanceMapping, SecondClaim_AnotherInstanceAndFirstHandleKept) {
    const std::wstring name = UniqueName(L"second");
    UniqueHandle first;
    ASSERT_EQ(CreateInstanceMapping(name, first), InstanceClaim::claimed);
    ASSERT_TRUE(first);
    UniqueHandle second;
    EXPECT_EQ(CreateInstanceMapping(name, second), InstanceClaim::anotherInstance);
    EXPECT_FALSE(second) << "the losing claim keeps no handle";
    // The mapping is 8 bytes of the paging file, readable and writable.
    const HANDLE opened = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    ASSERT_NE(opened, nullptr);
    void* view = MapViewOfFile(opened, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 8);
    EXPECT_NE(view, nullptr);
    UnmapViewOfFile(view);
    CloseHandle(opened);
}

TEST(InstanceMapping, HolderGone_NextClaimWins) {
    const std::wstring name = UniqueName(L"released");
    {
        UniqueHandle first;
        ASSERT_EQ(CreateInstanceMapping(name, first), InstanceClaim::claimed);
    }
    UniqueHandle next;
    EXPECT_EQ(CreateInstanceMapping(name, next), InstanceClaim::claimed);
}

TEST(InstanceMapping, EightClaimsAtOnce_ExactlyOneWins) {
    const std::wstring name = UniqueName(L"race");
    std::vector<UniqueHandle> handles(8);
    std::vector<InstanceClaim> claims(8, InstanceClaim::unavailable);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        threads.emplace_back([&, i] {
            while (!go) {
                std::this_thread::yield();
            }
            claims[i] = CreateInstanceMapping(name, handles[i]);
        });
    }
    go = true;
    for (std::thread& t : threads) {
        t.join();
    }
    int winners = 0;
    for (std::size_t i = 0; i < claims.size(); ++i) {
        if (claims[i] == InstanceClaim::claimed) {
            ++winners;
        } else {
            EXPECT_EQ(claims[i], InstanceClaim::anotherInstance);
        }
    }
    EXPECT_EQ(winners, 1);
}

// Another kind of object under the name: no mapping can be made, and start-up
// goes on without protection.
TEST(InstanceMapping, NameTakenByAnEvent_Unavailable) {
    const std::wstring name = UniqueName(L"event");
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    ASSERT_NE(event, nullptr);
    UniqueHandle mapping;
    EXPECT_EQ(CreateInstanceMapping(name, mapping), InstanceClaim::unavailable);
    EXPECT_FALSE(mapping);
    CloseHandle(event);
}

}  // namespace
