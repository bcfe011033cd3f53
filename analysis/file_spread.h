// file_spread: how a corpus's top words spread over its files: each word's count in each file,
// its total, how many files hold it, and its count per million counted words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "count/merge_table.h"

namespace cipin {

// One file's words: ids of the total's count with how often each occurs in the file
// (word_counts::merge_noting).
using file_words = std::vector<std::pair<word_interner::id, std::uint64_t>>;

struct spread_row {
  std::string word;
  std::vector<std::uint64_t> per_file;  // a count per file, in the files' order
  std::uint64_t total = 0;
  std::size_t range = 0;  // files holding it
  double per_million = 0;

  bool operator==(const spread_row&) const = default;
};

// per_million: `count` per million of `total` words: count · 10⁶ / total (0 when total is 0).
double per_million(std::uint64_t count, std::uint64_t total);

// spread_table: the `top` words of `total` (0: all) as they rank, each with its counts in
// `files`. O(files' words + distinct words). Throws std::bad_alloc.
std::vector<spread_row> spread_table(const merged_words& total, std::span<const file_words> files,
                                     std::size_t top);

}  // namespace cipin
