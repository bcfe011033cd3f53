// text_tally: how often each word occurs in texts added one at a time, each cut in the script it
// is written in, ranked as cipin-cli ranks a run over files: merge groups counted as one word,
// stop words left out after merging, equal counts in order of first occurrence.
//
//   cipin::text_tally tally({.rule = {}, .stop_words = {"我们"}});
//   tally.add(text);                   // one file, one article
//   cipin::ranking top = tally.top(10);
//
// Threads: one object, one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "count/converted_rules.h"
#include "count/merge_table.h"
#include "count/ranking.h"
#include "count/word_counts.h"
#include "count/word_set.h"
#include "segment/count_rule.h"
#include "segment/script.h"

namespace cipin {

struct tally_rules {
  count_rule rule;
  word_set stop_words;
  merge_table merge;
  script text_script = script::automatic;
};

class text_tally {
 public:
  // Throws std::bad_alloc.
  explicit text_tally(tally_rules rules);

  // add: counts the words of `text` (UTF-8), cut in rules.text_script, or under automatic in the
  // script detect_script finds in it. Once a text was cut converted, stop words and merge groups
  // hold by conversion (converted_rules.h). Cost: the cut. Throws std::bad_alloc; the counts
  // then hold part of the text.
  void add(std::string_view text);

  // add_count: counts `word` `n` times more, after every word so far; `converted` says that the
  // counts it comes from were of converted text. For tallies brought back and merged.
  void add_count(std::string_view word, std::uint64_t n, bool converted);

  // merge: adds what `later` counted as if its texts came after this one's. O(its words).
  void merge(const text_tally& later);

  // top: the `n` most frequent words (all when 0). O(distinct words) in the usual case.
  ranking top(std::size_t n) const;

  // The words in order of first occurrence, their counts, and whether any text was converted.
  const word_interner& words() const { return counts_.interned(); }
  std::span<const std::uint64_t> counts() const { return counts_.counts(); }
  bool converted() const { return converted_.has_value(); }
  const tally_rules& rules() const { return rules_; }

  // convert_rules: from now on, stop words and merge groups hold by conversion, as once a text
  // was cut converted.
  void convert_rules();

 private:
  tally_rules rules_;
  word_counts counts_;
  std::optional<converted_rules> converted_;
};

}  // namespace cipin
