// Counting by part of speech and ranking keywords, each against plain counting of the same text,
// alternated so that the drift of a shared machine meets both alike.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_set>

#include "bench_support.h"
#include "count/keywords.h"
#include "count/word_counts.h"
#include "segment/segmenter.h"

namespace cipin::bench {
namespace {

using clock = std::chrono::steady_clock;

double seconds(clock::time_point from, clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Plain counting (the window's rule) and then `work`, in turn; the time is `work`'s, "vs_plain"
// its throughput over plain counting's.
template <class Work>
void against_plain(benchmark::State& state, Work work) {
  const std::string& text = bench_text();
  double plain_time = 0, work_time = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    {
      word_counts plain;
      plain.add_words(text);
      benchmark::DoNotOptimize(plain.rank(20));
    }
    const auto t1 = clock::now();
    work(text);
    const auto t2 = clock::now();
    plain_time += seconds(t0, t1);
    work_time += seconds(t1, t2);
    state.SetIterationTime(seconds(t1, t2));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["vs_plain"] = plain_time / work_time;
}

// Counting only nouns (--pos 'n*'): every token cut and tagged as the reference tagger does.
void tagged_counting(benchmark::State& state) {
  count_rule nouns;
  nouns.tags = {{"n", true}};
  against_plain(state, [&](const std::string& text) {
    word_counts counts(model::builtin(), nullptr, nouns);
    counts.add_words(text);
    benchmark::DoNotOptimize(counts.rank(20));
  });
}
BENCHMARK(tagged_counting)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// TF-IDF keywords: plain counting and the weighing of every distinct word.
void tfidf_keywords(benchmark::State& state) {
  const std::unordered_set<std::string> stop;
  against_plain(state, [&](const std::string& text) {
    word_counts counts;
    counts.add_words(text);
    benchmark::DoNotOptimize(rank_tfidf(counts, 20, builtin_idf, stop));
  });
}
BENCHMARK(tfidf_keywords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// TextRank keywords: tagging, the graph of near words and its ten rounds.
void textrank_keywords(benchmark::State& state) {
  const std::unordered_set<std::string> stop;
  segmenter seg;
  against_plain(state, [&](const std::string& text) {
    textrank_graph graph({}, &stop);
    seg.segment_tagged(text, [&](std::string_view t, std::string_view tag) { graph.add(t, tag); });
    graph.end_text();
    benchmark::DoNotOptimize(graph.rank(20));
  });
}
BENCHMARK(textrank_keywords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace cipin::bench

BENCHMARK_MAIN();
