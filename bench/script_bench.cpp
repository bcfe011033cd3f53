// Traditional Chinese: counting the traditional manual pages (converted as they are cut) against
// counting their simplified conversion, the cost of deciding the script of simplified text, and
// the conversion alone. Counts go by pieces, as cipin-cli's on one thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bench_support.h"
#include "count/word_counts.h"
#include "segment/script.h"
#include "segment/script_converter.h"
#include "text_io/chunk_cuts.h"

namespace cipin::bench {
namespace {

const std::string& traditional_text() {
  static const std::string text = read_text_file(CIPIN_BENCH_TEXT_TW);
  return text;
}

// The traditional pages as t2s converts them (which is OpenCC's own output, tests/).
const std::string& conversion_of_text() {
  static const std::string text =
      converter_for(script::traditional)->convert_word(traditional_text());
  return text;
}

// time_against: each iteration runs `baseline` then `work`, so that the drift of a shared
// machine meets both alike; the iteration time is the work's, and the counter `name` the ratio
// of all work time to all baseline time.
template <class Baseline, class Work>
void time_against(benchmark::State& state, const char* name, Baseline baseline, Work work) {
  using clock = std::chrono::steady_clock;
  double baseline_seconds = 0, work_seconds = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    baseline();
    const auto t1 = clock::now();
    work();
    const auto t2 = clock::now();
    baseline_seconds += std::chrono::duration<double>(t1 - t0).count();
    work_seconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters[name] = work_seconds / baseline_seconds;
}

// The pieces cipin-cli counts a file in on one thread: about 256 KiB each, cut where the tokens
// of the parts are those of the whole.
std::vector<std::string_view> pieces_of(std::string_view text) {
  constexpr std::size_t kPiece = std::size_t{256} << 10;
  std::vector<std::string_view> pieces;
  while (text.size() > kPiece) {
    const std::size_t cut = last_cut(text.substr(0, kPiece), 0);
    pieces.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
  }
  pieces.push_back(text);
  return pieces;
}

// Counting as cipin-cli counts a file under --script auto: the script decided from the first
// piece, then every piece counted; each count made afresh.
void count_as_auto(const std::vector<std::string_view>& pieces) {
  word_counts counts;
  counts.set_conversion(converter_for(detect_script(pieces.front())), nullptr);
  for (const std::string_view piece : pieces) counts.add_words(piece);
  benchmark::DoNotOptimize(counts.distinct_words());
}

void count_as_it_stands(const std::vector<std::string_view>& pieces) {
  word_counts counts;
  for (const std::string_view piece : pieces) counts.add_words(piece);
  benchmark::DoNotOptimize(counts.distinct_words());
}

// The traditional pages, found traditional and cut converted, against their conversion cut as it
// stands: vs_conversion is what the conversion and the way back cost on top.
void count_traditional_vs_its_conversion(benchmark::State& state) {
  const std::vector<std::string_view> traditional = pieces_of(traditional_text());
  const std::vector<std::string_view> converted = pieces_of(conversion_of_text());
  time_against(
      state, "vs_conversion", [&] { count_as_it_stands(converted); },
      [&] { count_as_auto(traditional); });
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * traditional_text().size()));
}
BENCHMARK(count_traditional_vs_its_conversion)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The simplified pages under auto (decided simplified, cut as they stand) against counting them
// with no script decided at all: vs_simplified is what auto costs simplified text.
void auto_on_simplified_vs_simplified(benchmark::State& state) {
  const std::vector<std::string_view> pieces = pieces_of(bench_text());
  time_against(
      state, "vs_simplified", [&] { count_as_it_stands(pieces); }, [&] { count_as_auto(pieces); });
}
BENCHMARK(auto_on_simplified_vs_simplified)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The conversion alone, of the whole traditional text, its scratch reused.
void convert_traditional(benchmark::State& state) {
  const std::string& text = traditional_text();
  const script_converter& t2s = *converter_for(script::traditional);
  converted_text converted;
  for (auto _ : state) {
    t2s.convert(text, converted);
    benchmark::DoNotOptimize(converted.text().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(convert_traditional)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace cipin::bench

BENCHMARK_MAIN();
