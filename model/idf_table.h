// idf_table: a keyword table of inverse document frequencies, "word idf" a line, as the built-in
// table and --idf files write it, read a line at a time. Shared by the model compiler and
// cipin-cli, so that both read a table alike.
#pragma once

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/plain_text.h"

namespace cipin {

// parse_idf_line: the word and the value of `line` (without its line end), or nullopt when it
// is not a word and a decimal number separated by one space, once the spaces, tabs and carriage
// returns around them are stripped. The number is read with correct rounding, as the reference
// reads it; "inf" and "nan" are refused, so every value is finite. O(line).
inline std::optional<std::pair<std::string_view, double>> parse_idf_line(std::string_view line) {
  line = trim_ascii_space(line);
  const std::size_t gap = line.find(' ');
  if (gap == std::string_view::npos || gap == 0) return std::nullopt;
  const std::string_view word = line.substr(0, gap);
  std::string_view number = line.substr(gap + 1);
  if (number.empty() || number.find(' ') != std::string_view::npos) return std::nullopt;
  if (number.front() == '+') {
    number.remove_prefix(1);
    if (number.empty() || number.front() == '-') return std::nullopt;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                         std::chars_format::general);
  if (ec != std::errc{} || end != number.data() + number.size()) return std::nullopt;
  const char last = number.back();
  if (last != '.' && (last < '0' || last > '9')) return std::nullopt;  // inf, nan
  return std::pair{word, value};
}

struct idf_table {
  std::unordered_map<std::string, double> values;
  double median = 0;  // of the values, as sorted(values)[n // 2]; 0 for an empty table

  // idf: the word's value, or the median when the table lacks it.
  double idf(std::string_view word) const {
    const auto it = values.find(std::string(word));
    return it == values.end() ? median : it->second;
  }
};

// add_idf_line: adds the entry of `line` (without its line end) to `table`, a word listed again
// keeping its last value; a blank line adds nothing. False when the line is neither blank nor
// "word idf" (parse_idf_line). Throws std::bad_alloc.
inline bool add_idf_line(std::string_view line, idf_table& table) {
  if (std::all_of(line.begin(), line.end(), is_ascii_space)) return true;
  const auto entry = parse_idf_line(line);
  if (!entry) return false;
  table.values[std::string(entry->first)] = entry->second;
  return true;
}

// settle_median: sets table.median once every line is added. O(n log n).
inline void settle_median(idf_table& table) {
  std::vector<double> sorted;
  sorted.reserve(table.values.size());
  for (const auto& [word, value] : table.values) sorted.push_back(value);
  std::sort(sorted.begin(), sorted.end());
  table.median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
}

}  // namespace cipin
