// word_tally: the words of every press of the run, and the ten most frequent of them.
//
//   cipin::word_tally b;
//   b.add_words("北京和上海，上海。");
//   cipin::ranking top_10 = b.rank_top_10();  // {"上海", 2}, {"北京", 1}
//
// Threads: not to be shared; one thread adds and ranks (the window's).
//
// A tally (the window's is called `b`) holds every word (a token of the segmenter whose length is
// not one code point) of every text added so far, in order, with repeats. It only grows. Each
// distinct word is stored once, and the sequence of words holds its id (4 bytes a word); ids are
// given in order of first occurrence, so "first seen earlier" is "smaller id".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "count/id_sequence.h"
#include "count/merge_table.h"
#include "count/ranking.h"
#include "count/word_batches.h"
#include "count/word_counts.h"
#include "count/word_interner.h"
#include "count/word_set.h"
#include "segment/segmenter.h"
#include "segment/text_cut.h"

namespace cipin {

class word_tally {
 public:
  // Creating a tally segments nothing; the model (which must outlive the tally) is mapped,
  // ready for the first text. Each text is cut as `choice` decides (text_cut.h).
  explicit word_tally(const model& m = model::builtin(), cut_choice choice = cut_choice())
      : segmenter_(std::make_unique<segmenter>(m)), choice_(choice) {}

  // set_choice: the texts added from now on are cut as `choice` decides, by its dictionary, with
  // its user words and phrases kept whole (each must outlive the tally, or its next choice). The
  // words counted before stay as they were cut. Throws std::bad_alloc; the tally then cuts as
  // before.
  void set_choice(cut_choice choice);
  const cut_choice& choice() const { return choice_; }

  // set_rules: the rankings from now on count each group of `merge` as its first word and then
  // leave out `stop_words`, over every word of the tally, exactly as text_tally ranks its total
  // (merge_table.h; once a text was cut converted, by conversion: converted_rules.h). Throws
  // std::invalid_argument with text_tally's report when two groups are one word by the
  // conversion choice() may cut in (set_choice first), and std::bad_alloc; the rules are then
  // as before.
  void set_rules(word_set stop_words, merge_table merge);

  // add_words: segments the whole of `text` (UTF-8, as it is, but for a byte-order mark at its
  // start) and appends every token whose length is not one code point to the end of the tally.
  // The text is cut as the choice decides from its start: by default a traditional Chinese text
  // (detect_script, segment/script.h) is cut as OpenCC's t2s converts it, its words kept as the
  // text spells them, and any other text as it stands. An empty text, or one of
  // one-character tokens only, leaves the tally as it was. Cost: the segmentation plus one hash
  // lookup a word, and the detection (64 KiB of the text at most); a traditional text, its
  // conversion too. Throws std::bad_alloc when memory runs out (std::length_error past 2^32 - 2
  // distinct words); the tally is then exactly as it was before the call.
  void add_words(std::string_view text);

  // add_counted: appends the words of a text counted elsewhere (in pieces, on other threads:
  // text_count.h), `how` having been its cut: each word as often as `text` counted it, the words in
  // its order of first occurrence. The ranking is then exactly that of add_words on the whole
  // text. `text` must count as this tally does (count_rule{}). O(words of the text). Throws
  // std::bad_alloc (std::length_error as add_words); the tally is then exactly as it was.
  void add_counted(const word_counts& text, const text_cut& how);

  // A point in the tally's history: how many words and distinct words it held, and whether a
  // text was cut converted.
  struct checkpoint {
    std::size_t words;
    std::size_t distinct_words;
    bool converted;
  };
  checkpoint save() const { return {word_ids_.size(), interned_.size(), converted_}; }

  // roll_back: forgets every word added since `point` was saved, as if those texts had never
  // been added (the next new word gets the id it would have had). For a caller whose work after
  // add_words fails. O(words forgotten).
  void roll_back(checkpoint point) noexcept;

  // rank_top_10: the ranking over every word added. The count table is rebuilt from all of them
  // at every call and dropped afterwards. Words are equal only when their code points are
  // identical (no case, width or other folding). Cost: O(words + distinct words), and
  // 8 bytes a distinct word for the count table; with rules (set_rules), a lookup of each distinct
  // word in a table of them too. Throws std::bad_alloc when that cannot be had.
  ranking rank_top_10() const;

  // rank: the same ranking, of the `n` most frequent words (0: every word, in rank order), at the
  // same cost plus the entries'.
  ranking rank(std::size_t n) const;

  // words: the number of words added; distinct_words: how many of them differ.
  std::size_t words() const { return word_ids_.size(); }
  std::size_t distinct_words() const { return interned_.size(); }

 private:
  std::unique_ptr<segmenter> segmenter_;  // made again for another dictionary
  cut_choice choice_;
  word_interner interned_;
  word_batches batches_;
  id_sequence word_ids_;    // every word added, in order, by id
  bool converted_ = false;  // whether a text was cut converted: the rules then hold by conversion
  word_set stop_words_;
  merge_table merge_;
};

}  // namespace cipin
