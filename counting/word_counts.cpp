#include "counting/word_counts.h"

#include <algorithm>

namespace cipin {

void word_counts::add_words(std::string_view text) {
  // Interned in batches, as in word_tally: the table slots of many words are fetched together,
  // and a batch is small enough to stay in the nearest caches.
  constexpr std::size_t kBatch = 1 << 10;
  pending_.clear();
  segmenter_.segment_words(text, [this](std::string_view token) {
    pending_.push_back(token);
    if (pending_.size() == kBatch) flush_pending();
  });
  flush_pending();
}

void word_counts::flush_pending() {
  pending_ids_.resize(pending_.size());
  interned_.intern_all(pending_, pending_ids_);
  counts_.resize(interned_.size(), 0);
  for (word_interner::id w : pending_ids_) ++counts_[w];
  words_ += pending_ids_.size();
  pending_.clear();
}

void word_counts::merge(const word_counts& later) {
  pending_.clear();
  for (word_interner::id w = 0; w < later.interned_.size(); ++w) {
    pending_.push_back(later.interned_.word(w));
  }
  pending_ids_.resize(pending_.size());
  interned_.intern_all(pending_, pending_ids_);
  counts_.resize(interned_.size(), 0);
  for (word_interner::id w = 0; w < later.interned_.size(); ++w) {
    counts_[pending_ids_[w]] += later.counts_[w];
  }
  words_ += later.words_;
  pending_.clear();
}

ranking word_counts::rank(std::size_t top, const std::unordered_set<std::string>& left_out) const {
  std::vector<word_interner::id> order;
  order.reserve(counts_.size());
  for (word_interner::id w = 0; w < counts_.size(); ++w) {
    if (left_out.empty() || !left_out.contains(std::string(interned_.word(w)))) order.push_back(w);
  }
  const std::size_t n = top == 0 ? order.size() : std::min(top, order.size());
  const auto before = [this](word_interner::id a, word_interner::id b) {
    return counts_[a] != counts_[b] ? counts_[a] > counts_[b] : a < b;
  };
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), order.end(),
                    before);
  ranking result;
  result.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    result.push_back({std::string(interned_.word(order[i])), counts_[order[i]]});
  }
  return result;
}

void word_counts::clear() {
  interned_.truncate(0);
  counts_.clear();
  words_ = 0;
}

}  // namespace cipin
