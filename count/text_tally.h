// text_tally: how often each word occurs in texts counted one at a time, each cut as a
// cut_choice decides (text_cut.h), with the rules the total is ranked by: merge groups counted as
// one word, stop words left out after merging, equal counts in order of first occurrence. Once a
// text was cut converted, the rules hold by conversion (converted_rules.h), from then on. The one
// total of every door: cipin-cli's files, the Python module's Tally and count.
//
//   cipin::text_tally tally({.rule = {}, .stop_words = {"我们"}});
//   tally.add(article);                          // a whole text
//   word_counts file = tally.make_counts();      // or a text counted elsewhere, a piece at a time
//   ...count its pieces into `file`, cut as tally.choice().of(start) said...
//   tally.join(file, how);
//   cipin::ranking top = tally.top(10);
//
// Threads: one object, one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "count/converted_rules.h"
#include "count/keywords.h"
#include "count/merge_table.h"
#include "count/ranking.h"
#include "count/word_counts.h"
#include "count/word_set.h"
#include "segment/count_rule.h"
#include "segment/text_cut.h"

namespace cipin {

struct tally_rules {
  count_rule rule;
  word_set stop_words;  // left out after merging
  merge_table merge;    // each group counted as its first word
};

// One text's words as they joined a total: the id of each in the total with its count in the
// text, in the text's order of first occurrence.
using text_words = std::vector<std::pair<word_interner::id, std::uint64_t>>;

// merge_conflict: "" or, when two words of different groups of `merge` are one word by the
// conversion `choice` may cut in (its rules_converter), the report that names them ("PLACE: WORD
// is also in the group of PLACE (both are WORD converted)"): counted converted, they could not be
// told apart, so no total ranks by such a table. Throws std::bad_alloc.
std::string merge_conflict(const merge_table& merge, const cut_choice& choice);

class text_tally {
 public:
  // Throws std::bad_alloc; std::invalid_argument with merge_conflict's report.
  explicit text_tally(tally_rules rules, cut_choice choice = cut_choice());

  // add: counts the words of the whole text `text` (UTF-8; a byte-order mark at its start is left
  // out), cut as choice().of(its start) says. Cost: the cut. Throws std::bad_alloc; the tally is
  // then as it was.
  void add(std::string_view text);

  // make_counts: empty counts that count as this tally does, for a text counted elsewhere (in
  // pieces, on other threads) and joined.
  word_counts make_counts() const;
  // join: adds `text`, counted as make_counts' counts count, after every text so far, `how`
  // having been its cut; `text` is left empty. join_noting gives what the text held too.
  // O(words of the text). Throws std::bad_alloc.
  void join(word_counts& text, const text_cut& how);
  text_words join_noting(word_counts& text, const text_cut& how);

  // add_count: counts `word` `n` times more, after every word so far; `converted` says that the
  // counts it comes from were of converted text. For tallies brought back and merged.
  void add_count(std::string_view word, std::uint64_t n, bool converted);

  // merge: adds what `later` counted as if its texts came after this one's. O(its words).
  void merge(const text_tally& later);

  // top: the `n` most frequent words (all when 0), merged and left out as the rules say.
  // O(distinct words) in the usual case.
  ranking top(std::size_t n) const;
  // counted: the words as top ranks them, unranked, with their sum (merge_words).
  merged_words counted() const;
  // keywords: the `n` words of the highest TF-IDF weight (all when 0), the stop words left out
  // and the reference's own too; once a text was cut converted, a word weighs the idf of its
  // conversion.
  keyword_ranking keywords(std::size_t n, const idf_lookup& idf) const;

  // The rules the total is ranked by now: the words left out and the groups, each grown by the
  // spellings of converted text once there was some.
  const word_set& left_out() const {
    return converted_ ? converted_->left_out() : rules_.stop_words;
  }
  const merge_table& groups() const { return converted_ ? converted_->merge() : rules_.merge; }
  // converted: whether a text was cut converted; convert: `word` as the rules see it then.
  bool converted() const { return converted_.has_value(); }
  std::string convert(std::string_view word) const {
    return converted_ ? converted_->convert(word) : std::string(word);
  }
  // convert_rules: from now on, the rules hold by conversion, as once a text was cut converted.
  void convert_rules();

  // The words in order of first occurrence and their counts.
  const word_counts& total() const { return total_; }
  const tally_rules& rules() const { return rules_; }
  const cut_choice& choice() const { return choice_; }

 private:
  void joined(const text_cut& how);

  tally_rules rules_;
  cut_choice choice_;
  word_counts total_;
  word_counts text_;  // the text being added, counted apart so that a failure leaves no trace
  std::optional<converted_rules> converted_;
};

}  // namespace cipin
