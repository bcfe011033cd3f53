// New words in one process over the benchmark text: counting its strings (MB/s), and what
// pruning the table costs the ranking. Pruned to a quarter and to a sixteenth of the strings
// the whole table holds, "top100_kept" is the share of the unpruned top 100 that the pruned top
// 100 still holds, "pruned_below" the largest count dropped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "analysis/corpus_cut.h"
#include "analysis/new_words.h"
#include "bench_support.h"
#include "segment/text_cut.h"

namespace cipin::bench {
namespace {

new_word_counts count_bench_text(std::size_t max_grams) {
  new_word_counts counts(6, max_grams);
  corpus_cut cut(new_word_counts::cut_options());
  counts.add_text(cut, cut_choice(), bench_text());
  return counts;
}

std::vector<std::string> top_words(const new_word_counts& counts, const cut_choice& choice) {
  std::vector<std::string> words;
  for (const new_word& w :
       rank_new_words(counts, dictionary_judge(choice, nullptr), {.top = 100, .min_count = 5})) {
    words.push_back(w.word);
  }
  return words;
}

void new_words_count(benchmark::State& state) {
  std::size_t strings = 0;
  for (auto _ : state) strings = count_bench_text(new_word_counts::kDefaultMaxGrams).strings();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bench_text().size()));
  state.counters["strings"] = static_cast<double>(strings);
}
BENCHMARK(new_words_count)->Unit(benchmark::kMillisecond)->Iterations(5);

// Argument: the table's size as a fraction 1/N of the strings the whole table holds.
void new_words_pruned(benchmark::State& state) {
  const cut_choice choice;
  const new_word_counts whole = count_bench_text(new_word_counts::kDefaultMaxGrams);
  const std::vector<std::string> best = top_words(whole, choice);
  const std::size_t cap = whole.strings() / static_cast<std::size_t>(state.range(0));
  double kept = 0;
  std::uint64_t below = 0;
  for (auto _ : state) {
    const new_word_counts pruned = count_bench_text(cap);
    below = pruned.pruned_below();
    const std::vector<std::string> top = top_words(pruned, choice);
    const std::unordered_set<std::string> in_top(top.begin(), top.end());
    kept =
        static_cast<double>(std::count_if(
            best.begin(), best.end(), [&](const std::string& w) { return in_top.contains(w); })) /
        static_cast<double>(best.size());
  }
  state.counters["top100_kept"] = kept;
  state.counters["pruned_below"] = static_cast<double>(below);
  state.counters["cap"] = static_cast<double>(cap);
}
BENCHMARK(new_words_pruned)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace cipin::bench

BENCHMARK_MAIN();
