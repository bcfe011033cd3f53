#include "analysis/gram_table.h"

#include <algorithm>
#include <bit>

namespace cipin {

std::uint64_t gram_table::hash(const std::uint32_t* ids) const {
  std::uint64_t h = 0x9E3779B97F4A7C15u;
  for (unsigned k = 0; k < n_; ++k) {
    h = (h ^ ids[k]) * 0xBF58476D1CE4E5B9u;
    h ^= h >> 31;
  }
  return h;
}

void gram_table::grow() {
  std::vector<std::uint32_t> slots(slots_.empty() ? 1024 : slots_.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t g = 0; g < counts_.size(); ++g) {
    std::size_t s = hash(keys_.data() + g * n_) & mask;
    while (slots[s] != 0) s = (s + 1) & mask;
    slots[s] = static_cast<std::uint32_t>(g + 1);
  }
  slots_.swap(slots);
}

void gram_table::add(const std::uint32_t* ids, std::uint64_t count) {
  // At most half full: probes stay short.
  if (2 * (counts_.size() + 1) > slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = hash(ids) & mask;; s = (s + 1) & mask) {
    const std::uint32_t at = slots_[s];
    if (at == 0) {
      keys_.insert(keys_.end(), ids, ids + n_);
      try {
        counts_.push_back(count);
      } catch (...) {
        keys_.resize(keys_.size() - n_);
        throw;
      }
      slots_[s] = static_cast<std::uint32_t>(counts_.size());
      return;
    }
    if (std::equal(ids, ids + n_, keys_.data() + std::size_t{at - 1} * n_)) {
      counts_[at - 1] += count;
      return;
    }
  }
}

void gram_table::clear() {
  keys_.clear();
  counts_.clear();
  std::fill(slots_.begin(), slots_.end(), 0);
}

}  // namespace cipin
