// word_interner: gives each distinct word a small id, in order of first appearance, and keeps the
// word's bytes once.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cipin {

class word_interner {
 public:
  using id = std::uint32_t;

  // intern_all: writes the id of each of `words` to the same place of `ids` (at least as long).
  // A word already seen keeps its id; a new one gets the next id (size() before it). Words are
  // equal when their bytes are. The table slots of a batch of words are fetched from memory
  // together. When every word is a view into `within`, the bytes after a word, up to the end of
  // `within`, may be read (never used): that saves a branch on each word's length.
  // Amortised O(total length of the words).
  // Throws std::bad_alloc when memory runs out, std::length_error past 2^32 - 2 distinct words;
  // the words interned before then stay (truncate removes them).
  void intern_all(std::span<const std::string_view> words, std::span<id> ids,
                  std::string_view within = {});

  // intern_from: the id here of each word of `other`, by other's id, the words new here
  // interned in other's order (so that merged counts keep first occurrences). Throws
  // std::bad_alloc, as intern_all does. O(other's words).
  std::vector<id> intern_from(const word_interner& other);

  // truncate: forgets every word with an id of `size` or more (size <= size()), so the next new
  // word gets id `size` again. O(words forgotten), each a hash and a probe; truncate(0) of a
  // table at least an eighth full is one pass over its slots instead.
  void truncate(std::size_t size) noexcept;

  // word: the bytes of the word with id `i` (i < size()). The view stays valid until the next
  // intern_all call.
  std::string_view word(id i) const {
    return std::string_view(bytes_).substr(starts_[i], starts_[i + 1] - starts_[i]);
  }

  // size: the number of distinct words.
  std::size_t size() const { return starts_.size() - 1; }

 private:
  // Most words are two or three Han characters (6 or 9 bytes), so a slot holds the length and
  // first 8 bytes of its word: the usual lookup settles within one cache line.
  struct slot {
    std::uint32_t id_plus_one;  // 0 for an empty slot
    std::uint32_t length;       // slot_length of the word's
    std::uint64_t head;         // the first 8 bytes, zero-padded
  };
  // slot_length: a word's length as its slot keeps it: 2^32 - 1 for every word that long or
  // longer, whose bytes are then compared whole.
  static std::uint32_t slot_length(std::size_t length) {
    return length < 0xFFFFFFFFu ? static_cast<std::uint32_t>(length) : 0xFFFFFFFFu;
  }
  struct probe {
    std::uint64_t head;
    std::size_t start;
  };
  // `last_load`: the last address from which 8 bytes may be read (0: none), bytes past a word's
  // end included.
  static std::uint64_t hash_bytes(std::string_view s, std::uint64_t head, std::uintptr_t last_load);
  // prepare: the head of `word` and its home slot in a table of `mask` + 1 slots.
  static probe prepare(std::string_view word, std::uintptr_t last_load, std::size_t mask);
  id find_or_add(std::string_view word, const probe& p, slot* table, std::size_t mask);
  std::size_t home_of(const slot& s) const;
  void erase(std::size_t slot_index) noexcept;
  void grow();
  void reserve_for(std::size_t more);

  std::string bytes_;                   // every distinct word, back to back
  std::vector<std::size_t> starts_{0};  // word i is bytes_[starts_[i], starts_[i + 1])
  std::vector<slot> slots_;             // open addressing, linear probing, power-of-two size
};

}  // namespace cipin
