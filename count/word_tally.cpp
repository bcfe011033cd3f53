#include "count/word_tally.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "count/text_tally.h"

#include "segment/script.h"
#include "segment/text_cut.h"

namespace cipin {

void word_tally::add_words(std::string_view text) {
  const checkpoint before = save();
  try {
    text = without_byte_order_mark(text);
    const text_cut how = choice_.of(text_start(text));
    cut_as(*segmenter_, how);
    batches_.intern_words(
        *segmenter_, interned_, text,
        [this](std::span<const word_interner::id> ids) { word_ids_.append(ids); });
    if (how.converted()) converted_ = true;
  } catch (...) {
    roll_back(before);
    throw;
  }
}

void word_tally::add_counted(const word_counts& text, const text_cut& how) {
  const checkpoint before = save();
  try {
    const std::vector<word_interner::id> ids = interned_.intern_from(text.interned());
    const std::span<const std::uint64_t> counts = text.counts();
    // Each word's repeats go in together: the counts and the order of first occurrence are what
    // they would be had the text been added whole, and nothing ranks by more than those.
    std::vector<word_interner::id> run;
    for (std::size_t w = 0; w < ids.size(); ++w) {
      for (std::uint64_t left = counts[w]; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, 1 << 12));
        run.assign(n, ids[w]);
        word_ids_.append(run);
        left -= n;
      }
    }
    if (how.converted()) converted_ = true;
  } catch (...) {
    roll_back(before);
    throw;
  }
}

void word_tally::roll_back(checkpoint point) noexcept {
  word_ids_.truncate(point.words);
  interned_.truncate(point.distinct_words);
  converted_ = point.converted;
}

void word_tally::set_choice(cut_choice choice) {
  if (&choice.dictionary() != &choice_.dictionary()) {
    segmenter_ = std::make_unique<segmenter>(choice.dictionary());
  }
  choice_ = choice;
}

void word_tally::set_rules(word_set stop_words, merge_table merge) {
  // Checked now, so that ranking never meets it.
  if (std::string fault = merge_conflict(merge, choice_); !fault.empty()) {
    throw std::invalid_argument(fault);
  }
  stop_words_ = std::move(stop_words);
  merge_ = std::move(merge);
}

ranking word_tally::rank_top_10() const { return rank(10); }

ranking word_tally::rank(std::size_t n) const {
  std::vector<std::uint64_t> counts(interned_.size(), 0);
  for (std::size_t c = 0; c < word_ids_.chunk_count(); ++c) {
    for (word_interner::id w : word_ids_.chunk(c)) ++counts[w];
  }
  if (stop_words_.empty() && merge_.empty()) return rank_words(counts, interned_, n);
  // The rules are text_tally's, applied as it applies them to the same words and counts.
  text_tally ruled({count_rule{}, stop_words_, merge_}, choice_);
  for (word_interner::id w = 0; w < counts.size(); ++w) {
    if (counts[w] > 0) ruled.add_count(interned_.word(w), counts[w], converted_);
  }
  return ruled.top(n);
}

}  // namespace cipin
