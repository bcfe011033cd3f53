#include "count/word_tally.h"

#include "segment/script.h"
#include "segment/text_cut.h"

namespace cipin {

void word_tally::add_words(std::string_view text) {
  const checkpoint before = save();
  try {
    text = without_byte_order_mark(text);
    const text_cut how = choice_.of(text_start(text));
    cut_as(segmenter_, how);
    batches_.intern_words(
        segmenter_, interned_, text,
        [this](std::span<const word_interner::id> ids) { word_ids_.append(ids); });
  } catch (...) {
    roll_back(before);
    throw;
  }
}

void word_tally::roll_back(checkpoint point) noexcept {
  word_ids_.truncate(point.words);
  interned_.truncate(point.distinct_words);
}

ranking word_tally::rank_top_10() const { return rank(10); }

ranking word_tally::rank(std::size_t n) const {
  std::vector<std::uint64_t> counts(interned_.size(), 0);
  for (std::size_t c = 0; c < word_ids_.chunk_count(); ++c) {
    for (word_interner::id w : word_ids_.chunk(c)) ++counts[w];
  }
  return rank_words(counts, interned_, n);
}

}  // namespace cipin
