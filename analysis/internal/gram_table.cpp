#include "analysis/internal/gram_table.h"

#include <algorithm>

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
  const std::size_t count = slot_count_ == 0 ? first_slots_ : slot_count_ * 2;
  big_vector<std::uint32_t> slots(count * stride_, 0);
  const std::size_t mask = count - 1;
  for (std::size_t s = 0; s < slot_count_; ++s) {
    const std::uint32_t* from = slots_.data() + s * stride_;
    if (from[n_] == 0) continue;
    std::size_t to = hash(from) & mask;
    while (slots[to * stride_ + n_] != 0) to = (to + 1) & mask;
    std::copy(from, from + stride_, slots.data() + to * stride_);
  }
  slots_.swap(slots);
  slot_count_ = count;
}

void gram_table::add_hashed(const std::uint32_t* ids, std::uint64_t h, std::uint64_t count) {
  const std::size_t mask = slot_count_ - 1;
  for (std::size_t s = h & mask;; s = (s + 1) & mask) {
    std::uint32_t* slot = slots_.data() + s * stride_;
    if (slot[n_] == 0) {
      for (unsigned k = 0; k < n_; ++k) slot[k] = ids[k];
      slot[n_] = static_cast<std::uint32_t>(++size_);
      std::memcpy(slot + n_ + 1, &count, sizeof count);
      return;
    }
    unsigned k = 0;
    while (k < n_ && ids[k] == slot[k]) ++k;
    if (k == n_) {
      const std::uint64_t c = count_of(slot) + count;
      std::memcpy(slot + n_ + 1, &c, sizeof c);
      return;
    }
  }
}

void gram_table::add(const std::uint32_t* ids, std::uint64_t count) {
  // At most half full: probes stay short.
  if (2 * (size_ + 1) > slot_count_) grow();
  add_hashed(ids, hash(ids), count);
}

void gram_table::add_each(const std::uint32_t* ids, std::span<const std::uint32_t> starts) {
  while (2 * (size_ + starts.size()) > slot_count_) grow();
  constexpr std::size_t kBatch = 32;
  std::uint64_t hashes[kBatch];
  const std::size_t mask = slot_count_ - 1;
  for (std::size_t from = 0; from < starts.size(); from += kBatch) {
    const std::size_t n = std::min(kBatch, starts.size() - from);
    for (std::size_t i = 0; i < n; ++i) {
      hashes[i] = hash(ids + starts[from + i]);
      __builtin_prefetch(slots_.data() + (hashes[i] & mask) * stride_);
    }
    for (std::size_t i = 0; i < n; ++i) add_hashed(ids + starts[from + i], hashes[i], 1);
  }
}

void gram_table::clear() {
  size_ = 0;
  std::fill(slots_.begin(), slots_.end(), 0);
}

}  // namespace cipin
