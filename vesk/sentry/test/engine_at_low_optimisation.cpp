/*
 * Steps a std::mt19937 from the given seed past skipped outputs and returns the next output,
 * compiled apart from the library.
 */
#include "engine_at_low_optimisation.h"

#include <random>

namespace vesk::crash_reporting::sentry::testing {

std::uint32_t engine_output_at_low_optimisation(std::uint32_t seed, unsigned long long skipped) {
    std::mt19937 engine(seed);
    engine.discard(skipped);
    return static_cast<std::uint32_t>(engine());
}

}  // namespace vesk::crash_reporting::sentry::testing
