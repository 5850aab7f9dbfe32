// What one edge hit costs to render as the JSON text the listener windows
// receive, beside what the same message costs as wire bytes and the copy of
// a text of the same size.
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include <vesk/protocol/strell.pb.h>
#include <vesk/util/protobuf_utils.h>

namespace {

namespace vs = vesk::protocol::strell;

vs::EdgeHit example_hit() {
    vs::EdgeHit hit;
    auto* edge = hit.mutable_edge();
    edge->set_type(vs::EdgeHit::Edge::RIGHT);
    edge->set_position(1919);
    edge->mutable_range()->set_min(0);
    edge->mutable_range()->set_max(1079);
    edge->mutable_monitor()->mutable_point()->set_x(0);
    edge->mutable_monitor()->mutable_point()->set_y(0);
    edge->mutable_monitor()->set_width(1920);
    edge->mutable_monitor()->set_height(1080);
    hit.mutable_position()->set_x(1919);
    hit.mutable_position()->set_y(540);
    return hit;
}

void EdgeHit_JsonText(benchmark::State& state) {
    const vs::EdgeHit hit = example_hit();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = vesk::util::protobuf::to_string(hit, true, true);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(EdgeHit_JsonText);

// Baseline: the same message as protobuf wire bytes.
void EdgeHit_WireBytes(benchmark::State& state) {
    const vs::EdgeHit hit = example_hit();
    for (auto _ : state) {
        std::string bytes = hit.SerializeAsString();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(EdgeHit_WireBytes);

// Floor: copying an already rendered text of the same length.
void EdgeHit_CopyRenderedText(benchmark::State& state) {
    const std::string rendered = vesk::util::protobuf::to_string(example_hit(), true, true);
    std::string copy(rendered.size(), '\0');
    for (auto _ : state) {
        std::memcpy(&copy[0], rendered.data(), rendered.size());
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(EdgeHit_CopyRenderedText);

}  // namespace

BENCHMARK_MAIN();
