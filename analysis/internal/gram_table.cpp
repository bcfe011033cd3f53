/*
 * Counts sequences of ids in open-addressed slots that hold the whole gram, with a second array
 * leading from a gram's index to its slot. The two must agree, so each step that moves a gram, in
 * growing or in erasing, also corrects its slot number. Adding makes room first and then probes.
 * Grams leave from the highest index down, which keeps the remaining indexes without gaps.
 */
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
  // Room for the most the table holds before it grows again: adding a gram never allocates.
  std::vector<std::uint32_t> slot_of;
  slot_of.reserve(count / 2);
  slot_of.resize(slot_of_.size());
  for (std::size_t i = 0; i < slot_of_.size(); ++i) {
    // Walking slot_of_ visits the held grams by index and passes over no empty slots. The index
    // and count travel with the ids, so just the slot number changes.
    const std::uint32_t* from = slots_.data() + std::size_t{slot_of_[i]} * stride_;
    std::size_t to = hash(from) & mask;
    while (slots[to * stride_ + n_] != 0) to = (to + 1) & mask;
    std::copy(from, from + stride_, slots.data() + to * stride_);
    slot_of[i] = static_cast<std::uint32_t>(to);
  }
  // The table is untouched up to here, so a failed allocation above leaves it whole.
  slots_.swap(slots);
  slot_of_.swap(slot_of);
  slot_count_ = count;
}

std::uint32_t gram_table::add_hashed(const std::uint32_t* ids, std::uint64_t h, std::uint64_t count,
                                     std::uint64_t& now) {
  const std::size_t mask = slot_count_ - 1;
  for (std::size_t s = h & mask;; s = (s + 1) & mask) {
    std::uint32_t* slot = slots_.data() + s * stride_;
    if (slot[n_] == 0) {
      for (unsigned k = 0; k < n_; ++k) slot[k] = ids[k];
      // Index + 1, so that 0 can mean empty: the first gram stores 1 and returns 0.
      slot[n_] = static_cast<std::uint32_t>(++size_);
      std::memcpy(slot + n_ + 1, &count, sizeof count);
      slot_of_.push_back(static_cast<std::uint32_t>(s));  // room reserved when the table grew
      now = count;
      return slot[n_] - 1;
    }
    unsigned k = 0;
    while (k < n_ && ids[k] == slot[k]) ++k;
    if (k == n_) {
      now = count_of(slot) + count;
      std::memcpy(slot + n_ + 1, &now, sizeof now);
      return slot[n_] - 1;
    }
  }
}

std::uint32_t gram_table::add(const std::uint32_t* ids, std::uint64_t count) {
  // At most half full: probes stay short.
  if (2 * (size_ + 1) > slot_count_) grow();
  std::uint64_t now;
  return add_hashed(ids, hash(ids), count, now);
}

// Room is made as if all the starts were new, so slots_ does not move between prefetch and use. A
// gram met twice in starts gets the same index both times, with its running count, such as 1 and
// then 2.
void gram_table::add_each(const std::uint32_t* ids, std::span<const std::size_t> starts,
                          std::uint32_t* indexes, std::uint64_t* counts) {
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
    for (std::size_t i = 0; i < n; ++i) {
      std::uint64_t now;
      const std::uint32_t index = add_hashed(ids + starts[from + i], hashes[i], 1, now);
      if (indexes) {
        indexes[from + i] = index;
        counts[from + i] = now;
      }
    }
  }
}

// Erases without leaving a marker. A search stops at the first empty slot, so a gram that was
// pushed past the hole from a home at or before it would no longer be found. Such a gram is moved
// back into the hole, its old slot becomes the next hole, and this goes on until an empty slot
// ends the run.
void gram_table::erase_slot(std::size_t hole) {
  const std::size_t mask = slot_count_ - 1;
  const auto slot = [&](std::size_t s) { return slots_.data() + s * stride_; };
  for (std::size_t j = hole;;) {
    std::fill_n(slot(hole), stride_, 0);
    for (;;) {
      j = (j + 1) & mask;
      if (slot(j)[n_] == 0) return;
      // A gram whose home lies cyclically in (hole, j] must stay where it is.
      const std::size_t home = hash(slot(j)) & mask;
      // The second form serves a j that has wrapped round. With 8 slots, hole 6 and j 0, a gram at
      // home in 7 stays, as its search starts after the hole; one at home in 6 moves.
      const bool stays = hole <= j ? hole < home && home <= j : hole < home || home <= j;
      if (!stays) break;
    }
    std::copy(slot(j), slot(j) + stride_, slot(hole));
    slot_of_[slot(hole)[n_] - 1] = static_cast<std::uint32_t>(hole);
    hole = j;
  }
}

void gram_table::truncate(std::size_t size) {
  // The slot is read from slot_of_ at each step, since an earlier erasure may have moved a gram
  // that is still to go.
  for (std::size_t i = size_; i > size; --i) erase_slot(slot_of_[i - 1]);
  slot_of_.resize(size);
  size_ = size;
}

void gram_table::clear() {
  // Emptying single slots pays while few are taken: of 1024 slots, 127 grams are emptied one by
  // one, 128 or more by filling the whole array.
  if (slot_of_.size() * 8 >= slot_count_) {
    std::fill(slots_.begin(), slots_.end(), 0);
  } else {
    for (const std::uint32_t s : slot_of_) {
      std::fill_n(slots_.begin() + static_cast<std::ptrdiff_t>(std::size_t{s} * stride_), stride_,
                  0);
    }
  }
  slot_of_.clear();
  size_ = 0;
}

}  // namespace cipin
