/*
 * Lists the row-kernel builds the tests exercise. The 128-bit baseline is always included, then
 * AVX2 and AVX-512, each only when the processor reports support, so the list ends with the
 * widest. The names that run and those skipped are printed to standard output and recorded as test
 * properties.
 */
#include "KernelBuilds.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace GraphicUtilsTest {

namespace EK = GraphicUtils::EdgeKernels;

std::vector<KernelBuild> RunnableKernelBuilds() {
    std::vector<KernelBuild> builds = {{"baseline", 128, EK::BaselineKernels()}};
    std::string skipped;
    if (EK::Avx2Supported()) {
        builds.push_back({"AVX2", 256, EK::Avx2Kernels()});
    } else {
        skipped += " AVX2";
    }
    if (EK::Avx512Supported()) {
        builds.push_back({"AVX-512", 512, EK::Avx512Kernels()});
    } else {
        skipped += " AVX-512";
    }
    std::string ran;
    for (const KernelBuild& build : builds) {
        ran += std::string(" ") + build.name;
    }
    // An empty skip list prints as " none".
    std::printf("[  KERNELS ] run:%s; not run (the processor lacks them):%s\n", ran.c_str(),
                skipped.empty() ? " none" : skipped.c_str());
    std::fflush(stdout);
    ::testing::Test::RecordProperty("kernel_builds_run", ran);
    ::testing::Test::RecordProperty("kernel_builds_not_run", skipped);
    return builds;
}

}  // namespace GraphicUtilsTest
