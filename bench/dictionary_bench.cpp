// Dictionaries the user controls: what compiling a main dictionary costs, what a start with a
// kept one costs over the built-in dictionary's, how fast a text is cut by one the size of the
// built-in dictionary (the reference's own dict.txt, so the cut is the same), and what phrases
// kept whole cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "bench_support.h"
#include "count/word_counts.h"
#include "model/model.h"
#include "segment/kept_phrases.h"
#include "text_io/main_dictionary.h"
#include "tools/model_compiler/model_builder.h"

namespace {

const std::string& reference_dictionary() {
  static const std::string text = cipin::bench::read_text_file(CIPIN_REFERENCE_DICT);
  return text;
}

void compile_reference_dictionary(benchmark::State& state) {
  for (auto _ : state) {
    cipin::compiled_model m = cipin::compile_dictionary(
        cipin::model::builtin(), {"dict.txt", reference_dictionary()}, "bench");
    if (!m.error.empty()) state.SkipWithError(m.error.c_str());
    benchmark::DoNotOptimize(m.bytes.data());
  }
}
BENCHMARK(compile_reference_dictionary)->Unit(benchmark::kMillisecond)->Iterations(7);

// A start with the kept model of the reference's dictionary: reading and checking the dictionary
// and the model, against the built-in model's first use, which costs nearly nothing.
void start_with_kept_dictionary(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("cipin-bench-cache-" + std::to_string(getpid()));
  const cipin::dictionary_cache cache{folder.string(), ""};
  if (!cipin::load_main_dictionary(CIPIN_REFERENCE_DICT, "dict.txt", cache).error.empty()) {
    state.SkipWithError("the dictionary does not compile");
  }
  bool kept = true;
  for (auto _ : state) {
    const cipin::main_dictionary_load got =
        cipin::load_main_dictionary(CIPIN_REFERENCE_DICT, "dict.txt", cache);
    kept &= got.dictionary && got.dictionary->from_cache();
    benchmark::DoNotOptimize(got.dictionary.get());
  }
  if (!kept) state.SkipWithError("the kept model was not used");
  std::filesystem::remove_all(folder);
}
BENCHMARK(start_with_kept_dictionary)->Unit(benchmark::kMillisecond)->Iterations(21);

// count_in_turn: each iteration counts the benchmark text with `ours` readied by `ready`, then
// with a plain count of the built-in model, so that the drift of a shared machine meets both
// alike. The iteration time is ours; the counter `name` is the ratio of all our time to all the
// plain counts' time.
template <class Ready>
void count_in_turn(benchmark::State& state, const cipin::model& ours, Ready ready,
                   const char* name) {
  using clock = std::chrono::steady_clock;
  double our_seconds = 0, plain_seconds = 0;
  const std::string& text = cipin::bench::bench_text();
  for (auto _ : state) {
    const auto t0 = clock::now();
    cipin::word_counts with(ours);
    ready(with);
    with.add_words(text);
    const auto t1 = clock::now();
    cipin::word_counts plain(cipin::model::builtin());
    plain.add_words(text);
    const auto t2 = clock::now();
    benchmark::DoNotOptimize(with.distinct_words());
    benchmark::DoNotOptimize(plain.distinct_words());
    our_seconds += std::chrono::duration<double>(t1 - t0).count();
    plain_seconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters[name] = our_seconds / plain_seconds;
}

// Counting the benchmark text by the reference's dictionary compiled at run time against the
// built-in model, in turn; "vs_builtin" is the ratio of their times.
void count_by_main_dictionary_vs_builtin(benchmark::State& state) {
  const cipin::compiled_model m = cipin::compile_dictionary(
      cipin::model::builtin(), {"dict.txt", reference_dictionary()}, "bench");
  const std::optional<cipin::model> main = cipin::model::view(m.bytes);
  if (!main) {
    state.SkipWithError("the dictionary does not compile");
    return;
  }
  count_in_turn(
      state, *main, [](cipin::word_counts&) {}, "vs_builtin");
}
BENCHMARK(count_by_main_dictionary_vs_builtin)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

// Counting the benchmark text with phrases kept whole against counting it without, in turn;
// "vs_none" is the ratio of their times. The phrases: none (argument 0); 10,000 names made of
// dictionary words, a middle dot after their first character (1: what the text never holds, so
// this is the cost of looking for them); or 10,000 of the dictionary's words of two to four
// characters as they are (2: many of them in the text, whose cut they change).
void count_with_kept_phrases_vs_none(benchmark::State& state) {
  cipin::kept_phrases kept;
  std::vector<std::string> words;
  cipin::model::builtin().for_each_word(
      true, [&](std::string_view w, std::size_t length, std::uint64_t, std::string_view) {
        if (length >= 2 && length <= 4) words.emplace_back(w);
      });
  std::sort(words.begin(), words.end());
  std::mt19937 rng(7);
  for (int i = 0; state.range(0) != 0 && i < 10'000; ++i) {
    std::string phrase = words[rng() % words.size()];
    if (state.range(0) == 1) {
      const auto lead = static_cast<unsigned char>(phrase[0]);
      const std::size_t first = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      phrase = phrase.substr(0, first) + "·" + phrase.substr(first);
    }
    kept.add(phrase);
  }
  count_in_turn(
      state, cipin::model::builtin(),
      [&](cipin::word_counts& c) { c.set_conversion(nullptr, nullptr, &kept); }, "vs_none");
}
BENCHMARK(count_with_kept_phrases_vs_none)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
