#pragma once

#include <cstdint>

namespace vesk::crash_reporting::sentry::testing {

// The output of a std::mt19937 seeded with seed after it has given skipped
// outputs. Its unit is built at -O1 and linked ahead of the library (see
// CMakeLists.txt), so the test program keeps that unit's copies of the
// engine's inline functions rather than the optimised ones of the library.
std::uint32_t engine_output_at_low_optimisation(std::uint32_t seed, unsigned long long skipped);

}  // namespace vesk::crash_reporting::sentry::testing
