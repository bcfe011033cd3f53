#include "count/ranking.h"

#include <algorithm>

namespace cipin {

ranking rank_words(std::span<const std::uint64_t> counts, const word_interner& words,
                   std::size_t top, const std::function<bool(word_interner::id)>& left_out) {
  using id = word_interner::id;
  const auto before = [&counts](id a, id b) {
    return counts[a] != counts[b] ? counts[a] > counts[b] : a < b;
  };
  // A heap of the best `limit` so far, the worst of them on top: a word that cannot enter costs
  // one comparison. Ids ascend, so a word that only ties the worst never enters.
  const std::size_t limit = top == 0 ? counts.size() : std::min(top, counts.size());
  std::vector<id> order;
  order.reserve(limit + 1);
  for (id w = 0; w < counts.size(); ++w) {
    if (order.size() == limit && !before(w, order.front())) continue;
    if (left_out && left_out(w)) continue;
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
  for (id w : order) result.push_back({std::string(words.word(w)), counts[w]});
  return result;
}

}  // namespace cipin
