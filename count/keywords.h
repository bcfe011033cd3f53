// keywords: rankings of what a text is about rather than of how often its words occur, by the
// reference's two methods: TF-IDF over counted words, and TextRank over a graph of words that
// occur near each other. Weights are exactly the reference's doubles.
//
//   cipin::word_counts counts;  counts.add_words(text);
//   cipin::keyword_ranking top = cipin::rank_tfidf(counts, 20, builtin_idf, stop);
//
// Threads: one object, one thread at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "count/word_counts.h"
#include "count/word_interner.h"
#include "model/idf_table.h"
#include "segment/count_rule.h"
#include "segment/key_table.h"
#include "segment/segmenter.h"

namespace cipin {

struct keyword_entry {
  std::string word;
  double weight;
  std::uint64_t count;  // how often the word counted
  bool operator==(const keyword_entry&) const = default;
};
using keyword_ranking = std::vector<keyword_entry>;

// builtin_keyword_stop_words: the reference's own English stop words for keywords, in lower case.
std::span<const std::string_view> builtin_keyword_stop_words();

// is_keyword_stop_word: whether the lower case of `word` (Unicode's full mapping, as the
// reference's str.lower) is in `extra`, or, with `builtin`, in builtin_keyword_stop_words. A
// caller that keeps its own whole set (the Python module's extractors, which start from the
// built-in words and may drop them) passes false. Throws std::bad_alloc.
bool is_keyword_stop_word(std::string_view word, const std::unordered_set<std::string>& extra,
                          bool builtin = true);

// idf_lookup: writes the inverse document frequency of each of `words` to the same place of
// `out`; a batch at a time, so that a table in memory can fetch many at once.
using idf_lookup =
    std::function<void(std::span<const std::string_view> words, std::span<double> out)>;

// builtin_idf: the model's keyword table, and its median for the words it lacks.
void builtin_idf(std::span<const std::string_view> words, std::span<double> out);

// idf_lookup_of: the lookup in `table` (which must outlive it), or builtin_idf when it is null.
idf_lookup idf_lookup_of(const idf_table* table);

// rank_tfidf: the `top` words of `counts` (all when 0) that are not stop words
// (is_keyword_stop_word with `builtin_stop_words`), by weight = count × (idf / total), total the
// sum of their counts; highest first, equal weights in order of first occurrence.
// O(distinct words · log).
keyword_ranking rank_tfidf(const word_counts& counts, std::size_t top, const idf_lookup& idf,
                           const std::unordered_set<std::string>& stop_words,
                           bool builtin_stop_words = true);

// rank_tfidf: the same over words counted elsewhere: words[i] occurred counts[i] times (0: it
// is passed over), in order of first occurrence, and is looked up in the table and the stop
// words; a word may stand in more than one place (counted apart by part of speech, say).
// Returns the places of the `top` ranked, with their weights.
struct weighed_place {
  std::size_t place;
  double weight;
};
std::vector<weighed_place> rank_tfidf(std::span<const std::string_view> words,
                                      std::span<const std::uint64_t> counts, std::size_t top,
                                      const idf_lookup& idf,
                                      const std::unordered_set<std::string>& stop_words,
                                      bool builtin_stop_words = true);

// textrank_graph: the words of texts that pass a filter, joined by how often two of them stand
// within `kSpan` tokens of each other, ranked as the reference's TextRank ranks them.
class textrank_graph {
 public:
  static constexpr std::size_t kSpan = 5;

  // A token passes when its tag matches `rule`'s tags (ns, n, vn and v when it has none), the
  // rule counts it (count_rule::counts), and it is not a stop word (is_keyword_stop_word, with
  // `stop_words` when given, and `builtin_stop_words`). add_words tags with `m` and `user`'s
  // words when given, as the reference's tagger cuts when rule.reference_cut. Everything given
  // must outlive the graph.
  explicit textrank_graph(count_rule rule = {},
                          const std::unordered_set<std::string>* stop_words = nullptr,
                          const user_words* user = nullptr, const model& m = model::builtin(),
                          bool builtin_stop_words = true);

  // add_words: adds the tokens of `piece` (segmenter::segment_tagged), which continue the
  // current text. Throws std::bad_alloc.
  void add_words(std::string_view piece);

  // set_conversion: the pieces added from now on are cut as `converter` converts them (null: as
  // they stand), with `user`'s words (null: none); segmenter::set_conversion says how. While a
  // converter is set, a word is a stop word when its conversion is one of `converted_stop_words`
  // (the stop words, each converted), or a built-in one. All must outlive their use.
  void set_conversion(const script_converter* converter, const user_words* user,
                      const std::unordered_set<std::string>* converted_stop_words,
                      const kept_phrases* kept = nullptr);

  // add: the next token of the current text and its tag. Throws std::bad_alloc.
  // end_text: the text is over (its last pairs are taken); the next token starts another, with
  // no pair across. rank and merge see a text only once it has ended.
  void add(std::string_view token, std::string_view tag);
  void end_text();

  // rank: the `top` words (all when 0) by their TextRank weight, highest first, equal weights in
  // the order the words joined the graph: 10 rounds of d = 0.85 over the words in byte order,
  // each edge weighing how often its pair was seen; then w = (w - min/10) / (max - min/10).
  // O(rounds · edges + words · log).
  keyword_ranking rank(std::size_t top) const;

  // merge: adds what `later` saw (since it was made or cleared) as if it had come after what
  // this one saw: when later ended a text, this one's text ends first and later's texts follow;
  // else later's tokens go on with this one's text, pairs across the two included. `later` is
  // left empty. O(its words and pairs).
  void merge(textrank_graph& later);
  // clear: forgets every word and pair; the memory is kept for the next text.
  void clear();

 private:
  struct pair_count {
    word_interner::id from, to;
    std::uint64_t count;
  };
  count_rule rule_;
  const std::unordered_set<std::string>* stop_words_;
  bool builtin_stop_words_;
  const script_converter* converter_ = nullptr;
  const std::unordered_set<std::string>* converted_stop_words_ = nullptr;
  segmenter segmenter_;
  // The first kSpan - 1 tokens since the graph was made or cleared, as unpaired_ keeps them,
  // while it has ended no text: what pairs with the tokens of a graph merged before it.
  std::vector<word_interner::id> head_;
  bool ended_ = false;  // a text has ended since the graph was made or cleared
  word_interner words_;
  std::vector<std::uint64_t> counts_;  // by word
  std::vector<pair_count> pairs_;      // in order of first sight
  // Where each pair (earlier << 32 | later) is in pairs_.
  key_table pair_index_;
  // count_pair: adds `count` to the pair's count, making it when it is new.
  void count_pair(word_interner::id earlier, word_interner::id later, std::uint64_t count);
  void pair_first();
  // The tokens of the text not yet paired with all those after them, at most kSpan: a word id,
  // or kLeftOut when the token did not pass.
  static constexpr word_interner::id kLeftOut = ~word_interner::id{0};
  std::deque<word_interner::id> unpaired_;
  // Whether each word is a stop word, found out when it is first seen.
  enum : std::uint8_t { kUnknown, kStop, kKeep };
  std::vector<std::uint8_t> stop_;  // by word
};

}  // namespace cipin
