/*
 * Ranks the rows of a merged count, keeps the leading ones and gives each its count in every file.
 * The ranking comes first; its inverse, from row to place in the table, then lets one pass over
 * the files' words add each count straight to its column.
 */
#include "analysis/file_spread.h"

#include <algorithm>
#include <numeric>

namespace cipin {

double per_million(std::uint64_t count, std::uint64_t total) {
  if (total == 0) return 0;
  // Turned to double before the multiplication, so a large count cannot overflow 64 bits: 3 of
  // 2000 gives 1500.
  return static_cast<double>(count) * 1e6 / static_cast<double>(total);
}

std::vector<spread_row> spread_table(const merged_words& total, std::span<const file_words> files,
                                     std::size_t top) {
  // Rank order: by count, then first occurrence (the rows' order).
  std::vector<std::uint32_t> order(total.rows.size());
  std::iota(order.begin(), order.end(), 0u);
  const std::size_t keep = top == 0 ? order.size() : std::min(top, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep), order.end(),
                    [&](std::uint32_t a, std::uint32_t b) {
                      return total.rows[a].count != total.rows[b].count
                                 ? total.rows[a].count > total.rows[b].count
                                 : a < b;
                    });
  order.resize(keep);
  // The inverse of order: with order = {2, 0} over three rows, place is {1, kNoRow, 0}, where
  // kNoRow marks a row below the cut.
  std::vector<std::uint32_t> place(total.rows.size(), merged_words::kNoRow);
  std::vector<spread_row> table(keep);
  for (std::size_t i = 0; i < keep; ++i) {
    place[order[i]] = static_cast<std::uint32_t>(i);
    spread_row& r = table[i];
    r.word = total.rows[order[i]].word;
    r.total = total.rows[order[i]].count;
    r.per_file.assign(files.size(), 0);
    r.per_million = per_million(r.total, total.total);
  }
  for (std::size_t f = 0; f < files.size(); ++f) {
    for (const auto& [id, count] : files[f]) {
      if (id >= total.row.size() || total.row[id] == merged_words::kNoRow) continue;
      const std::uint32_t p = place[total.row[id]];
      // Added, not assigned, since several ids may lead to one row.
      if (p != merged_words::kNoRow) table[p].per_file[f] += count;
    }
  }
  // Counted after the sums, so a file reached through two ids of one word counts once.
  for (spread_row& r : table) {
    r.range = static_cast<std::size_t>(
        std::count_if(r.per_file.begin(), r.per_file.end(), [](std::uint64_t c) { return c; }));
  }
  return table;
}

}  // namespace cipin
