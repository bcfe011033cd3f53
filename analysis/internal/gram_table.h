// gram_table: how often each sequence of n token ids occurs, each sequence given an index in
// order of first occurrence. Grams are kept as ids, not text: a lookup hashes and compares a few
// integers. A slot holds its gram's ids, index and count together, so that a lookup touches one
// slot, nearly always one cache line, fetched ahead with the other slots of its batch.
//
// Threads: one object, one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "analysis/internal/huge_pages.h"

namespace cipin {

class gram_table {
 public:
  // `n`: 1 to 6. `first_slots` (a power of two): the slots the table starts with, the first
  // time it takes a gram; a table meant to grow large starts large, in huge pages.
  explicit gram_table(unsigned n = 2, std::size_t first_slots = 1024)
      : n_(n), stride_(n + 3), first_slots_(first_slots) {}

  unsigned n() const { return n_; }
  // add: counts the gram `ids` (n of them) `count` times more; a new gram takes the next index.
  // Amortised O(n). Throws std::bad_alloc (the table is then as before the call).
  void add(const std::uint32_t* ids, std::uint64_t count = 1);
  // add_each: add(ids + s) for each s of `starts`, in order: the slots of a batch are fetched
  // from memory together. Throws std::bad_alloc (the grams before the failing one stay).
  void add_each(const std::uint32_t* ids, std::span<const std::uint32_t> starts);
  std::size_t size() const { return size_; }
  // for_each: calls f(ids, count) for every gram, in order of index. O(slots). Throws
  // std::bad_alloc.
  template <class F>
  void for_each(F f) const {
    std::vector<std::uint32_t> at(size_);
    for (std::size_t s = 0; s < slot_count_; ++s) {
      const std::uint32_t* slot = slots_.data() + s * stride_;
      if (slot[n_] != 0) at[slot[n_] - 1] = static_cast<std::uint32_t>(s);
    }
    for (const std::uint32_t s : at) {
      const std::uint32_t* slot = slots_.data() + std::size_t{s} * stride_;
      f(std::span<const std::uint32_t>(slot, n_), count_of(slot));
    }
  }
  // clear: forgets every gram; the memory is kept.
  void clear();

 private:
  // A slot: the ids, then index + 1 (0: an empty slot), then the count in two words.
  std::uint64_t count_of(const std::uint32_t* slot) const {
    std::uint64_t c;
    std::memcpy(&c, slot + n_ + 1, sizeof c);
    return c;
  }
  std::uint64_t hash(const std::uint32_t* ids) const;
  void grow();
  void add_hashed(const std::uint32_t* ids, std::uint64_t h, std::uint64_t count);

  unsigned n_;
  unsigned stride_;
  std::size_t first_slots_;
  std::size_t size_ = 0;
  std::size_t slot_count_ = 0;  // a power of two
  big_vector<std::uint32_t> slots_;
};

}  // namespace cipin
