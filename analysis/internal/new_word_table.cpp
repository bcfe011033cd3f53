/*
 * Keeps entries in an array in order of arrival and finds them through a hash index of their
 * positions. Adding and looking up walk the index the same way, from the hash's low bits to a
 * match or an empty slot, and merging goes through adding. Pruning shifts positions, so the index
 * is built anew after it, as it must be once entries have been filled in from outside.
 */
#include "analysis/internal/new_word_table.h"

#include <algorithm>
#include <map>

namespace cipin {

void new_word_table::grow() { index_in(slots_.empty() ? 1024 : slots_.size() * 2); }

// Entries are taken to have distinct keys, so a free slot is sought without comparing any. The new
// index is swapped in when complete, so a failed allocation leaves the old one in use.
void new_word_table::index_in(std::size_t count) {
  std::vector<std::uint64_t> slots(count, 0);
  const std::size_t mask = count - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::uint64_t h = hash(entries_[i].key);
    std::size_t s = h & mask;
    while (slots[s] != 0) s = (s + 1) & mask;
    slots[s] = (h & 0xFFFFFFFF00000000u) | (i + 1);
  }
  slots_.swap(slots);
}

new_word_entry& new_word_table::add(const new_word_key& key) {
  // At most half full: probes stay short.
  if (2 * (entries_.size() + 1) > slots_.size()) grow();
  const std::uint64_t h = hash(key);
  const std::uint64_t tag = h & 0xFFFFFFFF00000000u;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = h & mask;; s = (s + 1) & mask) {
    const std::uint64_t slot = slots_[s];
    if (slot == 0) {
      // The entry is made before its slot is written: if this throws, no slot names a missing
      // entry. Afterwards entries_.size() is its index + 1.
      entries_.emplace_back();
      entries_.back().key = key;
      slots_[s] = tag | entries_.size();
      return entries_.back();
    }
    if ((slot & 0xFFFFFFFF00000000u) == tag) {
      new_word_entry& e = entries_[(slot & 0xFFFFFFFFu) - 1];
      if (e.key == key) return e;
    }
  }
}

const new_word_entry* new_word_table::find(const new_word_key& key) const {
  // With no slots the mask would wrap to all ones and the probe would read outside the index.
  if (slots_.empty()) return nullptr;
  const std::uint64_t h = hash(key);
  const std::uint64_t tag = h & 0xFFFFFFFF00000000u;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = h & mask;; s = (s + 1) & mask) {
    const std::uint64_t slot = slots_[s];
    if (slot == 0) return nullptr;
    if ((slot & 0xFFFFFFFF00000000u) == tag) {
      const new_word_entry& e = entries_[(slot & 0xFFFFFFFFu) - 1];
      if (e.key == key) return &e;
    }
  }
}

void new_word_table::merge_from(const new_word_table& other) {
  for (const new_word_entry& o : other.entries_) {
    new_word_entry& e = add(o.key);
    e.count += o.count;
    // The bit sets are united, as one neighbour may be seen in both tables; edges and cuts are
    // numbers of occurrences and add up.
    for (int k = 0; k < 2; ++k) {
      e.left[k] |= o.left[k];
      e.right[k] |= o.right[k];
    }
    e.left_edges += o.left_edges;
    e.right_edges += o.right_edges;
    for (int k = 0; k < 7; ++k) e.boundaries[k] += o.boundaries[k];
  }
}

std::uint64_t new_word_table::prune(std::size_t max) {
  if (entries_.size() <= max) return 0;
  // How many entries each small count has; counts past the map's end are never dropped.
  std::map<std::uint64_t, std::size_t> by_count;
  for (const new_word_entry& e : entries_) ++by_count[e.count];
  std::size_t left = entries_.size();
  std::uint64_t t = 0;
  // Goes up through the counts and drops whole groups until at most max / 2 entries are left. With
  // max = 4 and counts 1, 1, 1, 2, 5, dropping the three ones leaves two, so t is 1. When all
  // entries share one count, all of them go.
  for (const auto& [count, n] : by_count) {
    if (left <= max / 2) break;
    left -= n;
    t = count;
  }
  std::erase_if(entries_, [t](const new_word_entry& e) { return e.count <= t; });
  rebuild_index();
  return t;
}

void new_word_table::rebuild_index() {
  // Sized to stay at most half full: 600 entries need 1200 slots and get 2048.
  std::size_t count = 1024;
  while (count < 2 * entries_.size()) count *= 2;
  index_in(count);
}

void new_word_table::clear() {
  entries_.clear();
  slots_.clear();
}

}  // namespace cipin
