// Segmentation speed: throughput over the benchmark text, against ICU's dictionary word
// BreakIterator on the same text, and what the first call after start costs beyond a later one.
#include <benchmark/benchmark.h>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "segment/segmenter.h"
#include "segment/user_words.h"
#include "text_io/user_dictionary.h"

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

// Two user dictionaries of 100,000 entries, a third with no frequency (suggested), the others
// with one and some with a tag, as people's dictionaries of names and terms are:
//  - from the text: words of 2 to 5 Han characters cut from the benchmark text in turn, so that
//    a user word starts at nearly every character (the walk's worst case);
//  - terms: two words of the benchmark text's own tokens joined (云计算 + 平台), as a field's
//    term list, which the text holds now and then.
std::string with_frequencies(const std::vector<std::string>& words) {
  std::string out;
  for (std::size_t made = 0; made < words.size(); ++made) {
    out += words[made];
    if (made % 3 == 1) out += " " + std::to_string(1 + made % 5000);
    if (made % 3 == 2) out += " " + std::to_string(1 + made % 50) + " nz";
    out += '\n';
  }
  return out;
}

const std::string& hundred_thousand_terms() {
  static const std::string dictionary = [] {
    std::vector<std::string> tokens;
    segmenter seg;
    seg.segment_words(bench_text(), [&](std::string_view word) {
      const auto lead = static_cast<unsigned char>(word[0]);
      if (lead >= 0xE4 && lead <= 0xE9 && tokens.size() < 400'000) tokens.emplace_back(word);
    });
    std::vector<std::string> terms;
    for (std::size_t i = 0; terms.size() < 100'000; ++i) {
      terms.push_back(tokens[(i * 7919) % tokens.size()] +
                      tokens[(i * 104729 + 1) % tokens.size()]);
    }
    return with_frequencies(terms);
  }();
  return dictionary;
}

const std::string& hundred_thousand_entries() {
  static const std::string dictionary = [] {
    const std::string& text = bench_text();
    std::vector<std::string> words;
    std::size_t run = 0;  // Han characters just before `at`
    for (std::size_t at = 0; words.size() < 100'000;) {
      if (at + 3 > text.size()) at = 0;
      const auto lead = static_cast<unsigned char>(text[at]);
      const bool han = lead >= 0xE4 && lead <= 0xE9;
      run = han ? run + 1 : 0;
      at += han ? 3 : 1;
      const std::size_t length = 2 + words.size() % 4;
      if (run < length) continue;
      words.push_back(text.substr(at - 3 * length, 3 * length));
      run = 0;
    }
    return with_frequencies(words);
  }();
  return dictionary;
}

// Words the text never holds (characters of CJK Extension A): what the overlay costs by itself.
const std::string& hundred_thousand_absent() {
  static const std::string dictionary = [] {
    std::vector<std::string> words;
    std::uint32_t state = 1;
    for (std::size_t made = 0; made < 100'000; ++made) {
      std::string word;
      for (std::size_t k = 0; k < 2 + made % 4; ++k) {
        state = state * 1664525u + 1013904223u;
        const std::uint32_t c = 0x3400 + (state >> 8) % 0x19B6;
        word += static_cast<char>(0xE0 | (c >> 12));
        word += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        word += static_cast<char>(0x80 | (c & 0x3F));
      }
      words.push_back(word);
    }
    return with_frequencies(words);
  }();
  return dictionary;
}

const std::string& hundred_thousand(std::int64_t which) {
  return which == 0   ? hundred_thousand_entries()
         : which == 1 ? hundred_thousand_terms()
                      : hundred_thousand_absent();
}

void load_user_dictionary_100k(benchmark::State& state) {
  const std::string& dictionary = hundred_thousand(state.range(0));
  for (auto _ : state) {
    user_words user;
    std::vector<std::string> warnings;
    memory_source source(dictionary);
    if (!add_dictionary_file(source, "bench", user, warnings).empty()) {
      return state.SkipWithError("the dictionary is wrong");
    }
    benchmark::DoNotOptimize(user.total());
  }
}
BENCHMARK(load_user_dictionary_100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

// One word of N Han characters added with a frequency, then again without one: its suggested
// frequency walks every fragment that is a word or a prefix of one.
void load_one_long_user_word(benchmark::State& state) {
  std::string word;
  for (std::int64_t i = 0; i < state.range(0); ++i) word += "汉";
  for (auto _ : state) {
    user_words user;
    user.add(word, 5, "");
    benchmark::DoNotOptimize(user.add(word, std::nullopt, ""));
  }
}
BENCHMARK(load_one_long_user_word)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The benchmark text cut with one of those dictionaries (0: from the text, 1: terms, 2: absent)
// beside the model and without, in turn; the time is with it, "vs_without" its speed over the speed
// without.
void segment_with_user_dictionary(benchmark::State& state) {
  const std::string& text = bench_text();
  user_words user;
  std::vector<std::string> warnings;
  memory_source source(hundred_thousand(state.range(0)));
  if (!add_dictionary_file(source, "bench", user, warnings).empty()) {
    return state.SkipWithError("the dictionary is wrong");
  }
  segmenter with(model::builtin(), &user);
  segmenter without;
  std::size_t tokens = 0;
  using clock = std::chrono::steady_clock;
  double with_time = 0, without_time = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    without.segment(text, [&](std::string_view) { ++tokens; });
    const auto t1 = clock::now();
    with.segment(text, [&](std::string_view) { ++tokens; });
    const auto t2 = clock::now();
    without_time += std::chrono::duration<double>(t1 - t0).count();
    with_time += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  benchmark::DoNotOptimize(tokens);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["vs_without"] = without_time / with_time;
}
BENCHMARK(segment_with_user_dictionary)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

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
