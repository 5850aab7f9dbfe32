// The ZIP writer beside the bare zlib calls it is made of, on the same 64 MiB
// of mixed members (log-like text, random bytes, zeros) in the same run:
// raw deflate at the writer's settings into one large buffer per member, and
// the same with the CRC-32 the writer also computes. What the writer costs
// beyond those is its 512-byte output steps, the headers and the growth of
// the archive string.
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vesk/util/zip_writer.h>

namespace {

constexpr std::size_t member_size = 4 * 1024 * 1024;
constexpr int member_count = 16;  // 64 MiB in all

std::string text(std::size_t size, unsigned seed) {
    std::mt19937 engine(seed);
    static const char* const words[] = {"watchdog", "action", "journal", "timeout", "dump",
                                        "restart",  "window", "thread",  "queue",   "error"};
    std::string out;
    out.reserve(size + 128);
    while (out.size() < size) {
        out += "2026-01-01 12:" + std::to_string(engine() % 60) + " [info] ";
        for (int i = 0; i < 6; ++i) {
            out += words[engine() % 10];
            out += ' ';
        }
        out += std::to_string(engine()) + "\n";
    }
    out.resize(size);
    return out;
}

std::string random(std::size_t size, unsigned seed) {
    std::mt19937 engine(seed);
    std::string out(size, '\0');
    for (char& c : out) {
        c = static_cast<char>(engine() & 0xFF);
    }
    return out;
}

// Members cycle through text, random bytes and zeros.
const std::vector<std::pair<std::string, std::string>>& members() {
    static const auto all = [] {
        std::vector<std::pair<std::string, std::string>> list;
        for (int i = 0; i < member_count; ++i) {
            const auto seed = static_cast<unsigned>(i);
            std::string content = i % 3 == 0   ? text(member_size, seed)
                                  : i % 3 == 1 ? random(member_size, seed)
                                               : std::string(member_size, '\0');
            list.emplace_back("member-" + std::to_string(i), std::move(content));
        }
        return list;
    }();
    return all;
}

std::int64_t total_bytes() {
    return static_cast<std::int64_t>(member_size) * member_count;
}

void BM_ZipWriter(benchmark::State& state) {
    std::size_t archive_size = 0;
    for (auto _ : state) {
        // The copies stand for contents read from files, which the caller
        // hands over without a further copy.
        state.PauseTiming();
        auto copies = members();
        state.ResumeTiming();
        vesk::util::ZipWriter writer;
        for (auto& [name, content] : copies) {
            benchmark::DoNotOptimize(writer.addFile(name, std::move(content)));
        }
        auto archive = writer.finalize();
        archive_size = std::get<std::string>(archive).size();
        benchmark::DoNotOptimize(archive);
    }
    state.SetBytesProcessed(state.iterations() * total_bytes());
    state.counters["archive_bytes"] = static_cast<double>(archive_size);
}

void raw_deflate(benchmark::State& state, bool with_crc) {
    std::vector<unsigned char> out;
    std::size_t compressed = 0;
    for (auto _ : state) {
        compressed = 0;
        for (const auto& [name, content] : members()) {
            z_stream stream{};
            deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY);
            out.resize(deflateBound(&stream, content.size()));
            if (with_crc) {
                benchmark::DoNotOptimize(crc32(0L, reinterpret_cast<const Bytef*>(content.data()),
                                               static_cast<uInt>(content.size())));
            }
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
            stream.avail_in = static_cast<uInt>(content.size());
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
                state.SkipWithError("deflate did not finish in one call");
            }
            compressed += stream.total_out;
            deflateEnd(&stream);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * total_bytes());
    state.counters["deflate_bytes"] = static_cast<double>(compressed);
}

// Raw deflate in the writer's 512-byte output steps, each appended to one
// growing string, with the CRC: the writer less its headers.
void BM_RawDeflateInSteps(benchmark::State& state) {
    std::size_t compressed = 0;
    for (auto _ : state) {
        std::string archive;
        for (const auto& [name, content] : members()) {
            z_stream stream{};
            deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY);
            benchmark::DoNotOptimize(crc32(0L, reinterpret_cast<const Bytef*>(content.data()),
                                           static_cast<uInt>(content.size())));
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
            stream.avail_in = static_cast<uInt>(content.size());
            unsigned char step[512];
            int result = Z_OK;
            while (result == Z_OK) {
                stream.next_out = step;
                stream.avail_out = sizeof step;
                result = deflate(&stream, stream.avail_in != 0 ? Z_NO_FLUSH : Z_FINISH);
                archive.append(reinterpret_cast<const char*>(step), sizeof step - stream.avail_out);
            }
            deflateEnd(&stream);
        }
        compressed = archive.size();
        benchmark::DoNotOptimize(archive);
    }
    state.SetBytesProcessed(state.iterations() * total_bytes());
    state.counters["deflate_bytes"] = static_cast<double>(compressed);
}

void BM_RawDeflate(benchmark::State& state) {
    raw_deflate(state, false);
}

void BM_RawDeflateAndCrc(benchmark::State& state) {
    raw_deflate(state, true);
}

// Whole seconds per run and medians of three runs: one iteration takes about
// a second, and the machine is shared.
BENCHMARK(BM_RawDeflate)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RawDeflateAndCrc)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RawDeflateInSteps)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ZipWriter)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // The data is made before anything is timed.
    members();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
