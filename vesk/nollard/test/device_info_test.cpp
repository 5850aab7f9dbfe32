#include <nollard/device_info.h>

#include <gtest/gtest.h>

namespace {

using namespace Nollard;

struct DeviceCase {
    const wchar_t* name;
    bool matches;
    int vendorId;
    int productId;
    bool maker;
};

TEST(ParseDeviceName, Table) {
    const DeviceCase cases[] = {
        // The maker's id in a four-digit field.
        {LR"(\\?\HID#VID_2F1D&PID_B34A&MI_00#7&1a2b3c&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})",
         true, 0x2F1D, 0xB34A, true},
        // Six digits ending in the maker's four count as the maker's.
        {LR"(\\?\HID#{00001812-0000-1000-8000-00805f9b34fb}_Dev_VID&022f1d_PID&00b34a_REV&0001)",
         true, 0x022F1D, 0x00B34A, true},
        // Another vendor.
        {LR"(\\?\HID#VID_046D&PID_C52B&MI_00#8&2d3e&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})",
         true, 0x046D, 0xC52B, false},
        // The maker's four digits first, but five digits: 0x2F1D0 is not the maker's.
        {L"VID_2F1D0&PID_0001", true, 0x2F1D0, 0x0001, false},
        // Field names are upper-case only.
        {LR"(\\?\HID#vid_2f1d&pid_b34a)", false, 0, 0, false},
        // No vendor and product fields at all.
        {LR"(\\?\ACPI#PNP0303#4&1d401fb5&0#{884b96c3-56ef-11d1-bc8c-00a0c91405dd})", false, 0, 0,
         false},
        // Three digits are too few.
        {L"VID_2F1&PID_B34A", false, 0, 0, false},
        // Only the first six digits of a longer run belong to the field.
        {L"VID_2F1D&PID_1234567", true, 0x2F1D, 0x123456, true},
        {L"", false, 0, 0, false},
    };
    for (const DeviceCase& c : cases) {
        const std::optional<DeviceInfo> info = ParseDeviceName(c.name);
        ASSERT_EQ(info.has_value(), c.matches) << std::string(c.name, c.name + wcslen(c.name));
        if (info) {
            EXPECT_EQ(info->vendorId, c.vendorId);
            EXPECT_EQ(info->productId, c.productId);
            EXPECT_EQ(info->isMakerKeyboard, c.maker);
        }
    }
}

TEST(DeviceInfoCache, MatchCachedNoMatchNot) {
    DeviceInfoCache cache;
    EXPECT_FALSE(cache.Lookup(L"keyboard without ids").has_value());
    EXPECT_EQ(cache.Size(), 0u);
    const auto first = cache.Lookup(L"VID_2F1D&PID_0042");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(cache.Size(), 1u);
    const auto second = cache.Lookup(L"VID_2F1D&PID_0042");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->productId, 0x42);
    EXPECT_EQ(cache.Size(), 1u);
    // Names are exact keys.
    cache.Lookup(L"VID_2F1D&PID_0042 ");
    EXPECT_EQ(cache.Size(), 2u);
}

}  // namespace
