// new_word_table: the strings new_word_counts counts, each with what was seen beside it. A
// string is its code points, packed 21 bits each into three words (up to eight of them), so a
// lookup hashes and compares three integers; entries are kept in order of first sight, and an
// open-addressed index of their places, each with a part of the hash, finds them.
//
// Threads: one object, one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace cipin {

struct new_word_key {
  std::uint64_t words[3] = {0, 0, 0};
  bool operator==(const new_word_key&) const = default;
  // of: the key of `chars` (1..9 code points, none of them U+0000).
  static new_word_key of(std::span<const char32_t> chars) {
    new_word_key k;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      k.words[i / 3] |= std::uint64_t{chars[i]} << (21 * (i % 3));
    }
    return k;
  }
  // chars: the code points back, into `out`; returns how many.
  std::size_t chars(char32_t* out) const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < 9; ++i) {
      const auto c = static_cast<char32_t>((words[i / 3] >> (21 * (i % 3))) & 0x1FFFFF);
      if (c == 0) break;
      out[n++] = c;
    }
    return n;
  }
};

struct new_word_entry {
  new_word_key key;
  std::uint64_t count = 0;
  // The characters seen beside the string, each setting one of 128 bits by a hash; a run's
  // edge is counted instead, each time.
  std::uint64_t left[2] = {0, 0};
  std::uint64_t right[2] = {0, 0};
  std::uint64_t left_edges = 0;
  std::uint64_t right_edges = 0;
  // How many occurrences were cut after the k-th code point (boundaries[k - 1]), so that the
  // usual cut (the boundaries at least half of them have) adds up from counts made anywhere.
  std::uint64_t boundaries[7] = {0, 0, 0, 0, 0, 0, 0};

  // cut: one occurrence cut at the boundaries of `split` (bit k: after the k-th code point).
  void cut(std::uint16_t split) {
    for (unsigned k = 1; k < 8; ++k) boundaries[k - 1] += split >> k & 1;
  }
  // usual_split: the usual cut as a split.
  std::uint16_t usual_split() const {
    std::uint16_t split = 0;
    for (unsigned k = 1; k < 8; ++k) {
      if (2 * boundaries[k - 1] >= count && boundaries[k - 1] != 0) {
        split |= static_cast<std::uint16_t>(1u << k);
      }
    }
    return split;
  }
  // neighbour_bit: the bit of character c among the 128.
  static unsigned neighbour_bit(char32_t c) {
    return static_cast<unsigned>((std::uint64_t{c} * 0x9E3779B97F4A7C15u) >> 57);
  }
};

class new_word_table {
 public:
  // add: the entry of `key`, made (count 0) when new. The reference holds until the next add
  // or prune. Amortised O(1). Throws std::bad_alloc (the table is then as before).
  new_word_entry& add(const new_word_key& key);
  // find: the entry of `key`, null for none. O(1).
  const new_word_entry* find(const new_word_key& key) const;
  // merge_from: adds every entry of `other`, in its order.
  void merge_from(const new_word_table& other);
  // prune: when more than `max` entries are held, drops every entry seen at most t times, t
  // the least count that leaves at most max / 2; the others keep their order. Returns t (0 when
  // nothing was dropped).
  std::uint64_t prune(std::size_t max);

  std::size_t size() const { return entries_.size(); }
  std::span<const new_word_entry> entries() const { return entries_; }
  std::vector<new_word_entry>& entries_for_loading() { return entries_; }
  // rebuild_index: after entries_for_loading() was filled.
  void rebuild_index();
  void clear();

 private:
  static std::uint64_t hash(const new_word_key& k) {
    std::uint64_t h = 0x9E3779B97F4A7C15u;
    for (const std::uint64_t w : k.words) {
      h = (h ^ w) * 0xBF58476D1CE4E5B9u;
      h ^= h >> 31;
    }
    return h;
  }
  void grow();
  // index_in: indexes every entry in `count` slots (a power of two, at least twice the entries).
  void index_in(std::size_t count);

  std::vector<new_word_entry> entries_;
  // By slot: 0 for none, else the entry's index + 1 (low half) and the hash's high half.
  std::vector<std::uint64_t> slots_;
};

}  // namespace cipin
