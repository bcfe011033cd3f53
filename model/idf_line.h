// idf_line: one line of a keyword table of inverse document frequencies, "word idf", as the
// built-in table and --idf files write it. Shared by the model compiler and cipin-cli.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "model/plain_text.h"

namespace cipin {

// parse_idf_line: the word and the value of `line` (without its line end), or nullopt when it
// is not a word and a decimal number separated by one space, once the spaces, tabs and carriage
// returns around them are stripped. The number is read with correct rounding, as the reference
// reads it; "inf" and "nan" are refused, so every value is finite. O(line).
inline std::optional<std::pair<std::string_view, double>> parse_idf_line(std::string_view line) {
  while (!line.empty() && is_ascii_space(line.front())) line.remove_prefix(1);
  while (!line.empty() && is_ascii_space(line.back())) line.remove_suffix(1);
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

}  // namespace cipin
