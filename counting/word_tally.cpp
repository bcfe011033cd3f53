/*
 * Interns the words of each text and appends their ids to one running list, so the list keeps
 * every occurrence and a ranking counts it afresh on each call.
 */
#include "counting/word_tally.h"

#include <algorithm>

namespace cipin {

void word_tally::add_words(std::string_view text) {
  const checkpoint before = save();
  try {
    batches_.intern_words(
        segmenter_, interned_, text,
        [this](std::span<const word_interner::id> ids) { word_ids_.append(ids); });
  } catch (...) {
    // Some batches may already be in when a later one throws; both lists go back to the
    // checkpoint, so a failed text leaves no words behind.
    roll_back(before);
    throw;
  }
}

void word_tally::roll_back(checkpoint point) noexcept {
  word_ids_.truncate(point.words);
  interned_.truncate(point.distinct_words);
}

ranking word_tally::rank_top_10() const {
  constexpr std::size_t kTop = 10;
  std::vector<std::uint64_t> counts(interned_.size(), 0);
  for (std::size_t c = 0; c < word_ids_.chunk_count(); ++c) {
    for (word_interner::id w : word_ids_.chunk(c)) ++counts[w];
  }

  // Ids ascend, so a later id must beat a kept one strictly to pass it: that is the tie-break.
  struct kept {
    std::uint64_t count;
    word_interner::id word;
  };
  // Sorted by count, highest first, at most ten long between rounds. Counts 3, 5, 3 for ids 0, 1,
  // 2 end as 1, 0, 2: id 2 only ties id 0 and goes behind it.
  std::vector<kept> top;
  top.reserve(kTop + 1);
  for (word_interner::id w = 0; w < counts.size(); ++w) {
    if (top.size() == kTop && counts[w] <= top.back().count) continue;
    auto at =
        std::find_if(top.begin(), top.end(), [&](const kept& k) { return counts[w] > k.count; });
    top.insert(at, kept{counts[w], w});
    if (top.size() > kTop) top.pop_back();
  }

  ranking result;
  result.reserve(top.size());
  for (const kept& k : top) result.push_back({std::string(interned_.word(k.word)), k.count});
  return result;
}

}  // namespace cipin
