// double_array_builder: lays out a set of keys as the double-array trie of a model (internal to
// the model compiler).
#pragma once

#include <cstdint>
#include <vector>

#include "model/model_format.h"

namespace cipin {

struct trie_key {
  std::vector<std::uint32_t> symbols;  // each in 1..symbol_count
  double weight;                       // model_format::kNotAWord for a prefix-only key
  std::uint8_t tag = 0;                // the word's tag index + 1, 0 for none
};

// A unit before packing (model_format::unit).
struct trie_unit {
  std::int64_t base;
  std::uint32_t check;  // model_format::kNoParent for the root and free units
  double weight;        // model_format::kNotAWord unless a word ends here
  std::uint8_t tag;     // the tag of the key that ends here, 0 for none
};

// build_double_array: the units of a trie holding `keys`, which must be sorted by symbols and
// free of duplicates. Children of a node are placed right after it is, so a walk stays near its
// start. The result is padded so that base + symbol_count of every node is a valid index, and
// its last unit is free.
// Cost: about linear in the total key length for natural-language dictionaries.
std::vector<trie_unit> build_double_array(const std::vector<trie_key>& keys,
                                          std::uint32_t symbol_count);

}  // namespace cipin
