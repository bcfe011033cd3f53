// aligned_text: tables for a terminal, their columns lined up however wide the characters are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cipin {

// display_width: the columns `text` takes in a terminal: two for each wide or full-width
// character (East Asian Width W or F: Han, kana, full-width forms), none for a combining mark
// or a control character, one for any other.
std::size_t display_width(std::string_view text);

// pad_left, pad_right: `text` with spaces before (after) it up to `width` columns.
std::string pad_left(std::string_view text, std::size_t width);
std::string pad_right(std::string_view text, std::size_t width);

// aligned_rows: `rows` (each as long as `right`) as lines of columns two spaces apart, a column
// aligned to its right edge where `right` says so, else to its left; no trailing spaces.
std::string aligned_rows(const std::vector<std::vector<std::string>>& rows,
                         const std::vector<bool>& right);

}  // namespace cipin
