#pragma once

#include <vector>

#include "../src/EdgeDirectedKernels.h"

namespace GraphicUtilsTest {

// One build of the fast upscale's row kernels.
struct KernelBuild {
    const char* name;
    // The widest vectors it uses (the argument of Upscaler::SetMaxVectorBits
    // that picks it).
    int bits;
    GraphicUtils::EdgeKernels::Kernels kernels;
};

// The kernel builds this processor runs, widest last. Writes to the test's
// output which builds these are and which were left out because the
// processor cannot run them, so that a run on an older processor is not
// taken for a test of every build.
std::vector<KernelBuild> RunnableKernelBuilds();

}  // namespace GraphicUtilsTest
