// key_table: a map from 64-bit keys to 32-bit values for the hot loops that look up pairs (a trie
// node and a character, two word ids): open addressing, linear probing, at most half full, each
// key beside its value so that a look-up is nearly always one cache line.
//
// Threads: any number of readers once no one adds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cipin {

class key_table {
 public:
  // kNoKey: the one key that cannot be stored (it marks an empty slot).
  static constexpr std::uint64_t kNoKey = ~std::uint64_t{0};

  // find: the value stored for `key`, or `absent`. O(1) expected.
  std::uint32_t find(std::uint64_t key, std::uint32_t absent) const {
    for (std::size_t i = slot_of(key);; i = (i + 1) & mask_) {
      const slot& s = slots_[i];
      if (s.key == key) return s.value;
      if (s.key == kNoKey) return absent;
    }
  }

  // value_of: the value stored for `key`, which must be stored, to change in place.
  std::uint32_t& value_of(std::uint64_t key) {
    std::size_t i = slot_of(key);
    while (slots_[i].key != key) i = (i + 1) & mask_;
    return slots_[i].value;
  }

  // add: stores `value` for `key`, which must not be stored yet nor be kNoKey. Amortised O(1):
  // the slots double when more than half would be taken. Throws std::bad_alloc; the table is
  // then as it was.
  void add(std::uint64_t key, std::uint32_t value) {
    if (2 * (size_ + 1) > slots_.size()) grow();
    std::size_t i = slot_of(key);
    while (slots_[i].key != kNoKey) i = (i + 1) & mask_;
    slots_[i] = {key, value};
    ++size_;
  }

  // clear: forgets every key, keeping the slots. O(slots).
  void clear() {
    for (slot& s : slots_) s.key = kNoKey;
    size_ = 0;
  }

  std::size_t size() const { return size_; }

 private:
  struct slot {
    std::uint64_t key;
    std::uint32_t value;
  };
  std::size_t slot_of(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> shift_);
  }
  void grow() {
    std::vector<slot> old(2 * slots_.size(), slot{kNoKey, 0});
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    --shift_;
    for (const slot& s : old) {
      if (s.key == kNoKey) continue;
      std::size_t i = slot_of(s.key);
      while (slots_[i].key != kNoKey) i = (i + 1) & mask_;
      slots_[i] = s;
    }
  }

  std::vector<slot> slots_ = std::vector<slot>(16, slot{kNoKey, 0});
  std::size_t mask_ = 15;
  int shift_ = 60;  // 64 - log2(slots)
  std::size_t size_ = 0;
};

}  // namespace cipin
