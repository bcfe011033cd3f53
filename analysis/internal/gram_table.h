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
#include <utility>
#include <vector>

#include "model/huge_pages.h"

namespace cipin {

class gram_table {
 public:
  // `n`: 1 to 6. `first_slots` (a power of two): the slots the table starts with, the first
  // time it takes a gram; a table meant to grow large starts large, in huge pages.
  explicit gram_table(unsigned n = 2, std::size_t first_slots = 1024)
      : n_(n), stride_(n + 3), first_slots_(first_slots) {}

  unsigned n() const { return n_; }
  // add: counts the gram `ids` (n of them) `count` times more; a new gram takes the next index.
  // Returns the gram's index. Amortised O(n). Throws std::bad_alloc (the table is then as before
  // the call).
  std::uint32_t add(const std::uint32_t* ids, std::uint64_t count = 1);
  // at: the ids and the count of the gram of index `i` (i < size()). O(n).
  std::pair<std::span<const std::uint32_t>, std::uint64_t> at(std::uint32_t i) const {
    const std::uint32_t* slot = slots_.data() + std::size_t{slot_of_[i]} * stride_;
    return {std::span<const std::uint32_t>(slot, n_), count_of(slot)};
  }
  // add_each: add(ids + s) for each s of `starts`, in order: the slots of a batch are fetched
  // from memory together; the index of each gram, and its count after it, go to the same place
  // of `indexes` and `counts` when given (both, as many as starts). Throws std::bad_alloc (the
  // grams before the failing one stay).
  void add_each(const std::uint32_t* ids, std::span<const std::size_t> starts,
                std::uint32_t* indexes = nullptr, std::uint64_t* counts = nullptr);
  // set_count: the gram of index `i` (i < size()) is counted `count` times.
  void set_count(std::uint32_t i, std::uint64_t count) {
    std::memcpy(slots_.data() + std::size_t{slot_of_[i]} * stride_ + n_ + 1, &count, sizeof count);
  }
  // truncate: forgets the grams of index `size` or more (size <= size()), so that the next new
  // gram takes index `size` again. O(grams forgotten).
  void truncate(std::size_t size);
  std::size_t size() const { return size_; }
  // for_each: calls f(ids, count) for every gram, in order of index. O(grams).
  template <class F>
  void for_each(F f) const {
    for (const std::uint32_t s : slot_of_) {
      const std::uint32_t* slot = slots_.data() + std::size_t{s} * stride_;
      f(std::span<const std::uint32_t>(slot, n_), count_of(slot));
    }
  }
  // clear: forgets every gram; the memory is kept. O(grams): a table of one small file's grams,
  // after a large one, costs what it holds, not its slots.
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
  // erase_slot: empties slot `hole`, moving the slots after it that must fill it.
  void erase_slot(std::size_t hole);
  // add_hashed: as add, `h` the gram's hash; the gram's count after it in `now`.
  std::uint32_t add_hashed(const std::uint32_t* ids, std::uint64_t h, std::uint64_t count,
                           std::uint64_t& now);

  unsigned n_;
  unsigned stride_;
  std::size_t first_slots_;
  std::size_t size_ = 0;
  std::size_t slot_count_ = 0;  // a power of two
  big_vector<std::uint32_t> slots_;
  std::vector<std::uint32_t> slot_of_;  // by index: the slot of each gram
};

}  // namespace cipin
