#include "counting/word_counts.h"

#include <algorithm>

namespace cipin {

void word_counts::add_words(std::string_view text) {
  batches_.intern_words(segmenter_, interned_, text,
                        [this](std::span<const word_interner::id> ids) {
                          counts_.resize(interned_.size(), 0);
                          for (word_interner::id w : ids) ++counts_[w];
                          words_ += ids.size();
                        });
}

void word_counts::merge(const word_counts& later) {
  std::vector<std::string_view> words(later.interned_.size());
  for (word_interner::id w = 0; w < words.size(); ++w) words[w] = later.interned_.word(w);
  std::vector<word_interner::id> ids(words.size());
  interned_.intern_all(words, ids);
  counts_.resize(interned_.size(), 0);
  for (word_interner::id w = 0; w < ids.size(); ++w) counts_[ids[w]] += later.counts_[w];
  words_ += later.words_;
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
