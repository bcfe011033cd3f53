// gram_table: how often each sequence of n token ids occurs, each sequence given an index in
// order of first occurrence. Grams are kept as ids, not text: a lookup hashes and compares a few
// integers, and a table of hundreds of thousands of grams stays a few bytes a gram.
//
// Threads: one object, one thread at a time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace cipin {

class gram_table {
 public:
  explicit gram_table(unsigned n = 2) : n_(n) {}

  unsigned n() const { return n_; }
  // add: counts the gram `ids` (n of them) `count` times more; a new gram takes the next index.
  // Amortised O(n). Throws std::bad_alloc (the table is then as before the call).
  void add(const std::uint32_t* ids, std::uint64_t count = 1);
  // The grams by index: their ids and their counts.
  std::size_t size() const { return counts_.size(); }
  std::span<const std::uint32_t> key(std::size_t g) const { return {keys_.data() + g * n_, n_}; }
  std::span<const std::uint64_t> counts() const { return counts_; }
  // clear: forgets every gram; the memory is kept.
  void clear();

 private:
  std::uint64_t hash(const std::uint32_t* ids) const;
  void grow();

  unsigned n_;
  std::vector<std::uint32_t> keys_;    // n a gram, by index
  std::vector<std::uint64_t> counts_;  // by index
  std::vector<std::uint32_t> slots_;   // index + 1, 0 for none; a power of two long
};

}  // namespace cipin
