// gram_table: how often each sequence of n token ids occurs, each sequence given an index in
// order of first occurrence. Grams are kept as ids, not text: a lookup hashes and compares a few
// integers, and a table of hundreds of thousands of grams stays a few bytes a gram. A gram's ids
// and count lie together, and a slot carries part of its gram's hash, so that a lookup touches
// one slot and, nearly always, one gram.
//
// Threads: one object, one thread at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "count/huge_pages.h"

namespace cipin {

class gram_table {
 public:
  // `n`: 1 to 6.
  // `n`: 1 to 6. `first_slots` (a power of two): the slots the table starts with, the first
  // time it takes a gram; a table meant to grow large starts large, in huge pages.
  explicit gram_table(unsigned n = 2, std::size_t first_slots = 1024)
      : n_(n), stride_(n + 2), first_slots_(first_slots) {}

  unsigned n() const { return n_; }
  // add: counts the gram `ids` (n of them) `count` times more; a new gram takes the next index.
  // Amortised O(n). Throws std::bad_alloc (the table is then as before the call).
  void add(const std::uint32_t* ids, std::uint64_t count = 1);
  // add_each: add(ids + s) for each s of `starts`, in order: the slots of the batch are fetched
  // from memory together. Throws std::bad_alloc (the grams before the failing one stay).
  void add_each(const std::uint32_t* ids, std::span<const std::uint32_t> starts);
  // The grams by index: their ids and their counts.
  std::size_t size() const { return size_; }
  std::span<const std::uint32_t> key(std::size_t g) const {
    return {entries_.data() + g * stride_, n_};
  }
  std::uint64_t count(std::size_t g) const {
    std::uint64_t c;
    std::memcpy(&c, entries_.data() + g * stride_ + n_, sizeof c);
    return c;
  }
  // clear: forgets every gram; the memory is kept.
  void clear();

 private:
  std::uint64_t hash(const std::uint32_t* ids) const;
  void grow();
  void add_hashed(const std::uint32_t* ids, std::uint64_t h, std::uint64_t count);

  unsigned n_;
  unsigned stride_;  // entries a gram: its ids, then its count
  std::size_t first_slots_;
  big_vector<std::uint32_t> entries_;  // by index
  std::size_t size_ = 0;
  // (hash >> 32) << 32 | index + 1, 0 for none; a power of two long.
  big_vector<std::uint64_t> slots_;
};

}  // namespace cipin
