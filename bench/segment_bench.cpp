// Segmentation speed: throughput over the benchmark text, and what the first call after start
// costs beyond a later one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_support.h"
#include "counting/segmenter.h"

namespace cipin::bench {
namespace {

void segment_bench_text(benchmark::State& state) {
  const std::string& text = bench_text();
  segmenter seg;
  std::size_t tokens = 0;
  for (auto _ : state) {
    seg.segment(text, [&](std::string_view) { ++tokens; });
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["tokens"] = static_cast<double>(tokens) / state.iterations();
}
BENCHMARK(segment_bench_text)->Unit(benchmark::kMillisecond)->MinTime(3);

// Each iteration starts a fresh process (cold_start_probe) that times its first and its second
// segmentation of the same page of text; the iteration time is the difference.
void first_segmentation_extra(benchmark::State& state) {
  for (auto _ : state) {
    std::optional<std::string> extra_ns = run_probe(CIPIN_COLD_START_PROBE, CIPIN_BENCH_TEXT);
    if (!extra_ns) return state.SkipWithError("the probe did not report");
    state.SetIterationTime(std::stod(*extra_ns) / 1e9);
  }
}
BENCHMARK(first_segmentation_extra)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
}  // namespace cipin::bench

BENCHMARK_MAIN();
