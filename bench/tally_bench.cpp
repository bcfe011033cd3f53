// A press (add_words + rank_top_10) against segmentation alone, and rank_top_10 over a large tally.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "bench_text.h"
#include "counting/segmenter.h"
#include "counting/word_tally.h"

namespace cipin::bench {
namespace {

// Each iteration segments the text alone, then makes the first press of a fresh tally with it
// (add_words + rank_top_10); segmentation and press alternate so that the drift of a shared
// machine hits both alike. The iteration time is the press; "vs_segment" is the ratio of all
// press time to all segmentation time.
void press_vs_segment(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  const std::string& text = bench_text();
  segmenter seg;
  double segment_seconds = 0, press_seconds = 0;
  for (auto _ : state) {
    std::size_t tokens = 0;
    auto tally = std::make_unique<word_tally>();
    auto t0 = clock::now();
    seg.segment(text, [&](std::string_view) { ++tokens; });
    auto t1 = clock::now();
    tally->add_words(text);
    benchmark::DoNotOptimize(tally->rank_top_10());
    auto t2 = clock::now();
    benchmark::DoNotOptimize(tokens);
    segment_seconds += std::chrono::duration<double>(t1 - t0).count();
    press_seconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["vs_segment"] = press_seconds / segment_seconds;
}
BENCHMARK(press_vs_segment)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

void rank_top_10_of_10m_words(benchmark::State& state) {
  const std::string& text = bench_text();
  std::size_t before = resident_bytes();
  word_tally tally;
  while (tally.words() < 10'000'000) tally.add_words(text);
  std::size_t grown = resident_bytes() - before;
  for (auto _ : state) benchmark::DoNotOptimize(tally.rank_top_10());
  state.counters["words"] = static_cast<double>(tally.words());
  state.counters["distinct"] = static_cast<double>(tally.distinct_words());
  state.counters["rss_bytes_per_word"] = static_cast<double>(grown) / tally.words();
}
BENCHMARK(rank_top_10_of_10m_words)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace cipin::bench

BENCHMARK_MAIN();
