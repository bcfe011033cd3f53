#include "count/word_tally.h"

#include "segment/script.h"

namespace cipin {

void word_tally::add_words(std::string_view text) {
  const checkpoint before = save();
  try {
    segmenter_.set_conversion(converter_for(detect_script(text)), nullptr);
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
