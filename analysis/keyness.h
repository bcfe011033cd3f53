// keyness: the words typical of a text against a reference: those relatively more frequent in
// it, by the log-likelihood G² of their two counts, with the log ratio of their relative
// frequencies as the effect's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "count/merge_table.h"
#include "count/word_set.h"
#include "segment/count_rule.h"

namespace cipin {

struct keyness_row {
  std::string word;
  std::uint64_t count = 0;            // a: in the text
  std::uint64_t reference_count = 0;  // b: in the reference
  double g2 = 0;
  double log_ratio = 0;

  bool operator==(const keyness_row&) const = default;
};

// rank_keyness: the `top` words (0: all) of `text` with a/N1 > b/N2 and a >= `min_count`, by
// G², then first occurrence; a word's b is `reference_count(word)`, N1 = text.total, N2 =
// `reference_total`. Throws std::bad_alloc.
std::vector<keyness_row> rank_keyness(
    const merged_words& text, const std::function<std::uint64_t(std::string_view)>& reference_count,
    std::uint64_t reference_total, std::uint64_t min_count, std::size_t top);

// dictionary_reference: the built-in dictionary's own frequency list as a reference: its words
// that `rule` counts (by length, and by the dictionary's tag when the rule names tags), each
// counted as its figure, each group of `groups` as its canonical word, the words of `left_out`
// left out after merging, as rank_merged counts a text. The arguments must outlive it.
class dictionary_reference {
 public:
  // One walk over the dictionary's trie (its 350,000 words, spelt out only when `left_out` has
  // words or the rule counts single characters, with a lookup in `groups` and `left_out` each).
  // Throws std::bad_alloc.
  dictionary_reference(const count_rule& rule, const merge_table& groups, const word_set& left_out);

  // total: N2, the sum of the figures counted.
  std::uint64_t total() const { return total_; }
  // count: the figure of `word` as a text's merged words name it (a group by its canonical
  // word: the sum of its members'); 0 for none. O(length of the words).
  std::uint64_t count(std::string_view word) const;

 private:
  std::uint64_t figure(std::string_view word) const;

  const count_rule& rule_;
  std::unordered_map<std::string, std::vector<std::string>> members_;  // by canonical word
  std::uint64_t total_ = 0;
};

}  // namespace cipin
