// What start-up pays for the cached flag document at the largest size that
// is read (max_flag_document_size), beside a document of real size in the
// same run: one that names each of the 164 keys once (about 6 KB). The large
// documents are the costly shapes a file of that size can take: a plain list
// of flags, numbers that are skipped, and unterminated nesting, which the
// parser must hold open level by level.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <vesk/util/feature_flags.h>
#include <vesk/util/feature_flags_loader.h>

namespace {

using vesk::util::feature_flags::features;
using vesk::util::feature_flags::json_loader;
using vesk::util::feature_flags::max_flag_document_size;

// A list of numbered flag names of the keys' usual length, `size` bytes at most.
std::string flag_list(std::size_t size) {
    std::string text = R"({"featureFlags": [)";
    for (int i = 0; text.size() + 40 < size; ++i) {
        text += (i == 0 ? "\"" : ",\"") + std::string("feature_number_") + std::to_string(i) +
                "_enabled\"";
    }
    return text + "]}";
}

std::string numbers(std::size_t size) {
    std::string text = R"({"featureFlags": [1)";
    while (text.size() + 4 < size) {
        text += ",1";
    }
    return text + "]}";
}

void load(benchmark::State& state, const std::string& text) {
    // The process's logger discards everything; so does this one.
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("null", std::make_shared<spdlog::sinks::null_sink_mt>()));
    for (auto _ : state) {
        features flags;
        json_loader(flags).load_text(text);
        benchmark::DoNotOptimize(flags);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_Baseline_RealSizeDocument(benchmark::State& state) {
    load(state, flag_list(164 * 36));
}
BENCHMARK(BM_Baseline_RealSizeDocument)->Unit(benchmark::kMicrosecond);

void BM_Bound_FlagList(benchmark::State& state) {
    load(state, flag_list(max_flag_document_size));
}
BENCHMARK(BM_Bound_FlagList)->Unit(benchmark::kMillisecond);

void BM_Bound_NumbersSkipped(benchmark::State& state) {
    load(state, numbers(max_flag_document_size));
}
BENCHMARK(BM_Bound_NumbersSkipped)->Unit(benchmark::kMillisecond);

void BM_Bound_UnterminatedNesting(benchmark::State& state) {
    load(state, std::string(max_flag_document_size, '['));
}
BENCHMARK(BM_Bound_UnterminatedNesting)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
