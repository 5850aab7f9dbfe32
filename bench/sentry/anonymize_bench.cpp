// The crash-report anonymiser on 1 KiB messages: two crafted ones (a run of
// backslashes that overlaps the start of a path, followed by many short
// paths), a log line with paths and names in it, the slowest messages found
// for the other passes, and plain text of the same size as the baseline of
// the whole anonymiser. The path pass alone is
// measured beside the earlier path pass on the same messages: one
// backtracking expression, searched again from the start of the text after
// each path it replaced.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <vesk/sentry/anonymize.h>

namespace {

using namespace vesk::crash_reporting::sentry;

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

std::string up_to_1k(const std::string& piece) {
    return repeated(piece, k_max_anonymized_length / piece.size());
}

const std::vector<std::string>& messages() {
    static const std::vector<std::string> all = {
        // 0: plain text
        up_to_1k("the watchdog saw action 12 hang for 60 seconds; "),
        // 1, 2: the crafted messages
        "C:" + repeated("\\", 500) + "!" + repeated(" C:\\ab", 86),
        repeated("\\", 500) + repeated("C:\\ab;", 86),
        // 3: a log line of paths with names in them
        up_to_1k("open C:\\Users\\John Smith\\AppData\\Local\\Temp\\x.dmp failed, "
                 "\\\\fileserver\\home$\\jsmith\\plan.txt; "),
        // 4, 5: the slowest messages found for the other passes, which stay
        // backtracking expressions: one long word (the log-line header) and
        // a word broken by dots at every other byte (the e-mail address)
        up_to_1k("a"),
        up_to_1k("a."),
    };
    return all;
}

// The earlier path pass, as it was before the scan replaced it.
constexpr const char* k_earlier_expression =
    R"((?:[a-zA-Z]:\\+|\b[a-zA-Z]:/+|\\\\+[\w\x80-\xff][-\w.\x80-\xff]*\\))"
    R"([\\/\w.()\x80-\xff]+(?:[-'+$]+(?=[\\/\w.()\x80-\xff])[\\/\w.()\x80-\xff]*)*)"
    R"((?: +(?![- '+$]|[a-zA-Z]:[\\/]|\\\\))"
    R"([\\/\w.()\x80-\xff]*(?:[-'+$]+(?=[\\/\w.()\x80-\xff])[\\/\w.()\x80-\xff]*)*)*)"
    R"([\w\x80-\xff](?!:[\\/]))";

std::string earlier_path_pass(std::string text) {
    const std::regex expression(k_earlier_expression);
    std::smatch match;
    while (std::regex_search(text, match, expression)) {
        char hash[24];
        std::snprintf(hash, sizeof hash, "path#%llx",
                      static_cast<unsigned long long>(fnv1a_64(match.str(0))));
        text.replace(static_cast<std::size_t>(match.position(0)),
                     static_cast<std::size_t>(match.length(0)), hash);
    }
    return text;
}

void set_bytes(benchmark::State& state, const std::string& message) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(message.size()));
}

void BM_Anonymize(benchmark::State& state, std::size_t index) {
    const std::string& message = messages()[index];
    for (auto _ : state) {
        benchmark::DoNotOptimize(anonymize(message));
    }
    set_bytes(state, message);
}

void BM_PathPass(benchmark::State& state, std::size_t index) {
    const std::string& message = messages()[index];
    const std::vector<anonymizer_pass> pass = {anonymizer_passes()[3]};
    for (auto _ : state) {
        benchmark::DoNotOptimize(run_anonymizer_passes(message, pass));
    }
    set_bytes(state, message);
}

void BM_EarlierPathPass(benchmark::State& state, std::size_t index) {
    const std::string& message = messages()[index];
    for (auto _ : state) {
        benchmark::DoNotOptimize(earlier_path_pass(message));
    }
    set_bytes(state, message);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Anonymize, plain_text, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Anonymize, crafted_drive_run, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Anonymize, crafted_backslash_run, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Anonymize, paths_and_names, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Anonymize, long_word, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Anonymize, dotted_word, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PathPass, plain_text, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PathPass, crafted_drive_run, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PathPass, crafted_backslash_run, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PathPass, paths_and_names, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EarlierPathPass, plain_text, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EarlierPathPass, crafted_drive_run, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EarlierPathPass, crafted_backslash_run, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EarlierPathPass, paths_and_names, 3)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
