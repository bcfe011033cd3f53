#include "counting/word_tally.h"

#include <algorithm>

namespace cipin {

void word_tally::add_words(std::string_view text) {
  // Words are interned in batches: the interner then fetches the table slots of many words
  // together. A batch of 1024 views (16 KiB) stays in the nearest caches; batches of 65536 (1 MiB)
  // pushed the segmenter's model out of the core's cache and cost a press 5 % more.
  constexpr std::size_t kBatch = 1 << 10;
  const checkpoint before = save();
  pending_.clear();
  try {
    segmenter_.segment_words(text, [this](std::string_view token) {
      pending_.push_back(token);
      if (pending_.size() == kBatch) flush_pending();
    });
    flush_pending();
  } catch (...) {
    roll_back(before);
    throw;
  }
}

void word_tally::roll_back(checkpoint point) noexcept {
  word_ids_.truncate(point.words);
  interned_.truncate(point.distinct_words);
  pending_.clear();
}

void word_tally::flush_pending() {
  pending_ids_.resize(pending_.size());
  interned_.intern_all(pending_, pending_ids_);
  word_ids_.append(pending_ids_);
  pending_.clear();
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
