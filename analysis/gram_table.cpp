/*
 * Counts sequences of ids in an open-addressed table of slots over an array of entries. Both ways
 * of adding make room first, then hand a gram and its hash to one probing routine, which raises
 * the count of an entry or appends one and names it in a slot. Growing rebuilds the slots but
 * leaves the entries in place, so an index stays valid until the table is cleared.
 */
#include "analysis/gram_table.h"

#include <algorithm>

namespace cipin {

std::uint64_t gram_table::hash(const std::uint32_t* ids) const {
  std::uint64_t h = 0x9E3779B97F4A7C15u;
  for (unsigned k = 0; k < n_; ++k) {
    h = (h ^ ids[k]) * 0xBF58476D1CE4E5B9u;
    // The multiplication carries differences upwards; the shift brings them back to the low bits,
    // which choose the first slot, while the high half serves as the tag.
    h ^= h >> 31;
  }
  return h;
}

void gram_table::grow() {
  big_vector<std::uint64_t> slots(slots_.empty() ? first_slots_ : slots_.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (const std::uint64_t slot : slots_) {
    if (slot == 0) continue;
    const std::uint32_t* ids =
        entries_.data() + std::size_t{static_cast<std::uint32_t>(slot) - 1} * stride_;
    // Hashed again, since the slot keeps the high half alone and the mask needs the low bits.
    std::size_t s = hash(ids) & mask;
    while (slots[s] != 0) s = (s + 1) & mask;
    slots[s] = slot;
  }
  slots_.swap(slots);
}

// Needs an empty slot somewhere, or the search for a new gram would not end; the callers grow the
// table first.
void gram_table::add_hashed(const std::uint32_t* ids, std::uint64_t h, std::uint64_t count) {
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t tag = h & 0xFFFFFFFF00000000u;
  for (std::size_t s = h & mask;; s = (s + 1) & mask) {
    const std::uint64_t slot = slots_[s];
    if (slot == 0) {
      // Allocates before size_ or a slot changes, so a throw leaves the grams as they were.
      entries_.resize(entries_.size() + stride_);
      std::uint32_t* entry = entries_.data() + size_ * stride_;
      for (unsigned k = 0; k < n_; ++k) entry[k] = ids[k];
      // Copied as bytes, since the count may lie off an 8-byte boundary: with n = 3 it starts at
      // word 3 of the entry, byte 12.
      std::memcpy(entry + n_, &count, sizeof count);
      ++size_;
      slots_[s] = tag | size_;
      return;
    }
    if ((slot & 0xFFFFFFFF00000000u) != tag) continue;
    std::uint32_t* entry =
        entries_.data() + std::size_t{static_cast<std::uint32_t>(slot) - 1} * stride_;
    unsigned k = 0;
    while (k < n_ && ids[k] == entry[k]) ++k;
    if (k == n_) {
      std::uint64_t c;
      std::memcpy(&c, entry + n_, sizeof c);
      c += count;
      std::memcpy(entry + n_, &c, sizeof c);
      return;
    }
  }
}

void gram_table::add(const std::uint32_t* ids, std::uint64_t count) {
  // At most half full: probes stay short.
  if (2 * (size_ + 1) > slots_.size()) grow();
  add_hashed(ids, hash(ids), count);
}

// Grows as if all the starts were new grams, so that slots_ stays put and the mask and the
// prefetched slot addresses hold through all batches.
void gram_table::add_each(const std::uint32_t* ids, std::span<const std::uint32_t> starts) {
  while (2 * (size_ + starts.size()) > slots_.size()) grow();
  constexpr std::size_t kBatch = 32;
  std::uint64_t hashes[kBatch];
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t from = 0; from < starts.size(); from += kBatch) {
    const std::size_t n = std::min(kBatch, starts.size() - from);
    for (std::size_t i = 0; i < n; ++i) {
      hashes[i] = hash(ids + starts[from + i]);
      __builtin_prefetch(&slots_[hashes[i] & mask]);
    }
    // Then the gram each first slot names, before any is compared.
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t slot = slots_[hashes[i] & mask];
      if (slot != 0) {
        __builtin_prefetch(entries_.data() +
                           std::size_t{static_cast<std::uint32_t>(slot) - 1} * stride_);
      }
    }
    for (std::size_t i = 0; i < n; ++i) add_hashed(ids + starts[from + i], hashes[i], 1);
  }
}

void gram_table::clear() {
  entries_.clear();
  size_ = 0;
  std::fill(slots_.begin(), slots_.end(), 0);
}

}  // namespace cipin
