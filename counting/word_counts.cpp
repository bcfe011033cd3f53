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

void word_counts::merge(word_counts& later) {
  // A file's counts join an empty total: re-interning each of its words would cost more than
  // the rank that follows. Swapped, `later` gets this count's empty state.
  if (interned_.size() == 0) {
    std::swap(interned_, later.interned_);
    counts_.swap(later.counts_);
    std::swap(words_, later.words_);
    return;
  }
  std::vector<std::string_view> words(later.interned_.size());
  for (word_interner::id w = 0; w < words.size(); ++w) words[w] = later.interned_.word(w);
  std::vector<word_interner::id> ids(words.size());
  interned_.intern_all(words, ids);
  counts_.resize(interned_.size(), 0);
  for (word_interner::id w = 0; w < ids.size(); ++w) counts_[ids[w]] += later.counts_[w];
  words_ += later.words_;
  later.clear();
}

ranking word_counts::rank(std::size_t top, const std::unordered_set<std::string>& left_out) const {
  const auto before = [this](word_interner::id a, word_interner::id b) {
    return counts_[a] != counts_[b] ? counts_[a] > counts_[b] : a < b;
  };
  const auto kept_out = [&](word_interner::id w) {
    return !left_out.empty() && left_out.contains(std::string(interned_.word(w)));
  };
  // A heap of the best `limit` so far, the worst of them on top. The rank is written after every
  // file, so a word that cannot enter costs one comparison, not a place in a list of all words;
  // ids ascend, so a word that only ties the worst never enters.
  const std::size_t limit = top == 0 ? counts_.size() : std::min(top, counts_.size());
  std::vector<word_interner::id> order;
  order.reserve(limit + 1);
  for (word_interner::id w = 0; w < counts_.size(); ++w) {
    if (order.size() == limit && !before(w, order.front())) continue;
    if (kept_out(w)) continue;
    order.push_back(w);
    std::push_heap(order.begin(), order.end(), before);
    if (order.size() > limit) {
      std::pop_heap(order.begin(), order.end(), before);
      order.pop_back();
    }
  }
  std::sort_heap(order.begin(), order.end(), before);
  ranking result;
  result.reserve(order.size());
  for (word_interner::id w : order) result.push_back({std::string(interned_.word(w)), counts_[w]});
  return result;
}

void word_counts::clear() {
  interned_.truncate(0);
  counts_.clear();
  words_ = 0;
}

}  // namespace cipin
