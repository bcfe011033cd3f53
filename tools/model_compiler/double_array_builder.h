// double_array_builder: lays out a set of keys as the double-array trie of a model (internal to
// the model compiler).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/huge_pages.h"
#include "model/model_format.h"

namespace cipin {

// The keys of a trie, sorted by symbols and free of duplicates: each a span of `symbols`, with
// the index of its weight in the model's weight table (0: a prefix only, no word) and its tag
// index + 1 (0: none).
struct trie_keys {
  std::span<const std::uint32_t> symbols;  // each 1..symbol_count
  struct key {
    std::uint32_t begin;
    std::uint32_t length;
  };
  big_vector<key> keys;
  big_vector<std::uint32_t> weight_index;
  big_vector<std::uint8_t> tag;

  std::size_t size() const { return keys.size(); }
  std::span<const std::uint32_t> at(std::size_t i) const {
    return symbols.subspan(keys[i].begin, keys[i].length);
  }
};

// A double-array trie, packed: its units (model_format::unit) and each unit's tag.
struct double_array {
  big_vector<model_format::unit> units;
  big_vector<std::uint8_t> tags;
};

// build_double_array: the trie holding `keys`. Children of a node are placed right after it is,
// so a walk stays near its start. The result is padded so that base + symbol_count of every node
// is a valid index, and its last unit is free (the dead node). Empty when the trie needs more
// units than model_format::kMaxUnits.
// Free units are kept in a list, and one that `tries` placements (1..253) have failed to use
// leaves it (it may still take a child): without that, free units that fit nothing are walked
// again by every placement after them. More tries pack the trie denser and build it slower.
// Cost: about linear in the total key length times `tries` for natural-language dictionaries.
// Memory: about 14 bytes a unit, touched only as the trie grows. Throws std::bad_alloc.
double_array build_double_array(const trie_keys& keys, std::uint32_t symbol_count,
                                std::uint8_t tries);

}  // namespace cipin
