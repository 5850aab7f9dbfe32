#include <nollard/instance_name.h>

#include <gtest/gtest.h>

namespace {

TEST(InstanceMappingName, Table) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {LR"(C:\Program Files\VeskTessaro\vesktessaro_nollard.exe)",
         L"VeskInstanceCheck_MMF_vesktessaro_nollard"},
        {LR"(Z:\build\VeskTessaro_NOLLARD.EXE)", L"VeskInstanceCheck_MMF_vesktessaro_nollard"},
        {LR"(Z:/tmp/copy.of.nollard.exe)", L"VeskInstanceCheck_MMF_copy.of.nollard"},
        {LR"(C:\x\Program)", L"VeskInstanceCheck_MMF_program"},
        // Only A-Z are lowered.
        {LR"(C:\x\ÉCRAN.exe)", L"VeskInstanceCheck_MMF_Écran"},
        {LR"(C:\x.y\.hidden)", L"VeskInstanceCheck_MMF_.hidden"},
    };
    for (const auto& [path, name] : cases) {
        EXPECT_EQ(Nollard::InstanceMappingName(path), name);
    }
}

}  // namespace
