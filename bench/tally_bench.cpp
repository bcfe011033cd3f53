// A press (add_words + rank_top_10) against segmentation alone, and rank_top_10 over a large tally.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "count/word_tally.h"
#include "segment/segmenter.h"

namespace cipin::bench {
namespace {

// The first press of a fresh tally (add_words + rank_top_10) against segmenting the same text.
void press_vs_segment(benchmark::State& state) {
  const std::string& text = bench_text();
  segmenter seg;
  std::size_t tokens = 0;
  time_against_segmentation(
      state, [&] { seg.segment(text, [&](std::string_view) { ++tokens; }); },
      [&] {
        word_tally tally;  // made and dropped within the press: its whole cost is counted
        tally.add_words(text);
        benchmark::DoNotOptimize(tally.rank_top_10());
      });
  benchmark::DoNotOptimize(tokens);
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
