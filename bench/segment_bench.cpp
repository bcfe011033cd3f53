// Segmentation speed: throughput over the benchmark text, against ICU's dictionary word
// BreakIterator on the same text, and what the first call after start costs beyond a later one.
#include <benchmark/benchmark.h>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <chrono>
#include <cstdio>
#include <memory>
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

// ICU's word BreakIterator (dictionary-based for Chinese; what a C++ programmer already has)
// over the same UTF-8 text, read in place through a UText, alternating with the segmenter so
// that both meet the machine's drift alike. The time is ICU's; "segmenter_speedup" is ICU's time
// over the segmenter's.
void icu_word_breaks_vs_segmenter(benchmark::State& state) {
  const std::string& text = bench_text();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> words(
      icu::BreakIterator::createWordInstance(icu::Locale::getChinese(), status));
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) return state.SkipWithError(u_errorName(status));
  segmenter seg;
  std::size_t tokens = 0, breaks = 0;
  using clock = std::chrono::steady_clock;
  double ours = 0, icu = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    seg.segment(text, [&](std::string_view) { ++tokens; });
    auto t1 = clock::now();
    words->setText(utext, status);
    for (int32_t at = words->first(); at != icu::BreakIterator::DONE; at = words->next()) ++breaks;
    auto t2 = clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    icu += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  benchmark::DoNotOptimize(tokens);
  utext_close(utext);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["segmenter_speedup"] = icu / ours;
  state.counters["icu_breaks"] = static_cast<double>(breaks) / state.iterations();
}
BENCHMARK(icu_word_breaks_vs_segmenter)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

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
