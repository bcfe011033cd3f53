// ranking: words with their counts in rank order, and the one rule that orders them: highest
// count first, equal counts in order of first occurrence. The window's tally and the command
// line's counts both rank through rank_words, so the two can never order a tie differently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "count/word_interner.h"

namespace cipin {

struct ranking_entry {
  std::string word;  // UTF-8
  std::uint64_t count;

  bool operator==(const ranking_entry&) const = default;
};

// Entries in rank order; as long as the caller asked for (a tally ranks ten, the command line
// any number), fewer when there are fewer words.
using ranking = std::vector<ranking_entry>;

// rank_words: the `top` best words of `words` (every word when `top` is 0) with their counts,
// `counts[id]` being how often the word of that id occurs. Ids are given in order of first
// occurrence, so the tie-break is "smaller id first". Words for which `left_out` (when given)
// returns true are passed over; it is asked only about words that could enter the ranking.
// O(distinct words) when few words can enter (as in text), O(distinct words · log top) at worst;
// memory for `top` ids. Throws std::bad_alloc; counts.size() must not exceed words.size().
ranking rank_words(std::span<const std::uint64_t> counts, const word_interner& words,
                   std::size_t top,
                   const std::function<bool(word_interner::id)>& left_out = nullptr);

}  // namespace cipin
