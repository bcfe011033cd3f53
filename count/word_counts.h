// word_counts: how often each distinct word occurs, with the words in order of first occurrence:
// the counting of a tally without its sequence of words, so memory grows with the distinct words
// only. For counting whole files and corpora (cipin-cli); the ranking rule is the window's.
//
//   cipin::word_counts total, piece;
//   piece.add_words(text_of_one_file);
//   total.merge(piece);                        // as if counted after total's texts
//   cipin::ranking top = total.rank(100);      // the 100 most frequent
//
// Threads: one object, one thread at a time; counts made on several threads are joined with
// merge (parallel_counts does so in text order).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "count/ranking.h"
#include "count/word_batches.h"
#include "count/word_interner.h"
#include "segment/count_rule.h"
#include "segment/segmenter.h"

namespace cipin {

class word_counts {
 public:
  // The model, and `user` when given (user_words.h), must outlive the counts. `rule` says which
  // tokens count (count_rule.h); a rule with tags needs a model with the tagging tables.
  explicit word_counts(const model& m = model::builtin(), const user_words* user = nullptr,
                       count_rule rule = {})
      : segmenter_(m, user), rule_(std::move(rule)) {}

  // add_words: segments `text` (UTF-8, as it is) and counts every token that the rule keeps;
  // by default, every token whose length is not one code point, as word_tally::add_words does.
  // Texts added one after another count as their concatenation whenever each ends between blocks
  // (segmenter.h, rule 1). Cost: the segmentation plus one hash lookup a word. Throws
  // std::bad_alloc when memory runs out (the counts are then those of an unknown part of `text`:
  // drop them).
  void add_words(std::string_view text);

  // set_conversion: the texts added from now on are cut as `converter` converts them (null: as
  // they stand), with `user`'s words (null: none); segmenter::set_conversion says how. Words
  // keep the spelling of the text they came from.
  void set_conversion(const script_converter* converter, const user_words* user,
                      const kept_phrases* kept = nullptr) {
    segmenter_.set_conversion(converter, user, kept);
  }

  // merge: adds the counts of `later` as if its texts had been added after this one's: words new
  // to this count take ids in `later`'s order of first occurrence; `later` is left empty, its
  // memory kept for the next text. O(distinct words of later), or O(1) when this count is empty
  // (it then takes later's words as they are). Throws std::bad_alloc as add_words does.
  void merge(word_counts& later);

  // merge_noting: merge(later), and what later held: each of its words' id here with its count,
  // in later's order. For counts kept per text beside the total. Same cost; throws as merge.
  std::vector<std::pair<word_interner::id, std::uint64_t>> merge_noting(word_counts& later);

  // rank: the `top` most frequent words (every word when `top` is 0), highest count first, equal
  // counts in order of first occurrence, leaving out every word of `left_out`. O(distinct words)
  // when few words can enter the top (as in text), O(distinct words · log top) at worst, plus a
  // lookup in `left_out` for each word that could enter.
  ranking rank(std::size_t top, const std::unordered_set<std::string>& left_out = {}) const;

  // add_count: counts `word` `n` times more, as if it came after every word counted so far;
  // for counts kept elsewhere and brought back. O(length of the word). Throws std::bad_alloc.
  void add_count(std::string_view word, std::uint64_t n);

  // clear: forgets every word; the memory is kept for the next text.
  void clear();

  // counts: how often each word occurs, by id (ids in order of first occurrence); interned:
  // the words by id. For rankings with rules of their own; valid until the next change.
  std::span<const std::uint64_t> counts() const { return counts_; }
  const word_interner& interned() const { return interned_; }

  std::size_t distinct_words() const { return interned_.size(); }
  std::uint64_t words() const { return words_; }

 private:
  segmenter segmenter_;
  count_rule rule_;
  word_interner interned_;
  word_batches batches_;
  std::vector<std::uint64_t> counts_;  // by id
  std::uint64_t words_ = 0;
};

}  // namespace cipin
