// keyness: the words typical of a text against a reference: those relatively more frequent in
// it, by the log-likelihood G² of their two counts, with the log ratio of their relative
// frequencies as the effect's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "count/merge_table.h"
#include "count/word_counts.h"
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

// dictionary_counts: the built-in dictionary's words that `rule` counts (by length, and by the
// dictionary's tag when it names tags), each counted as its dictionary frequency. Throws
// std::bad_alloc. About 350,000 words: a few tenths of a second.
word_counts dictionary_counts(const count_rule& rule);

}  // namespace cipin
