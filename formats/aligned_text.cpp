/*
 * Measures UTF-8 text in terminal columns from ICU's character properties, and pads by that width
 * rather than by bytes. aligned_rows passes over the rows twice, because no line can be written
 * before the widest cell of each column is known.
 */
#include "formats/aligned_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace cipin {

std::size_t display_width(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::size_t width = 0;
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      ++width;  // shown as a replacement character
    } else if (c < 0x7F) {
      // A control below the space adds 0, other ASCII 1, without a property look-up. DEL (0x7F)
      // goes on to the next test, where its control category gives it 0.
      width += c >= 0x20;
    } else if ((U_GET_GC_MASK(c) & (U_GC_MN_MASK | U_GC_ME_MASK | U_GC_CC_MASK | U_GC_CF_MASK)) !=
               0) {
      continue;
    } else {
      const auto ea =
          static_cast<UEastAsianWidth>(u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH));
      width += ea == U_EA_WIDE || ea == U_EA_FULLWIDTH ? 2 : 1;
    }
  }
  return width;
}

// Text that already fills `width` is returned whole, never cut. "这里" takes 4 columns, so a width
// of 6 puts 2 spaces before it.
std::string pad_left(std::string_view text, std::size_t width) {
  const std::size_t w = display_width(text);
  std::string out(w < width ? width - w : 0, ' ');
  return out.append(text);
}

std::string pad_right(std::string_view text, std::size_t width) {
  const std::size_t w = display_width(text);
  std::string out(text);
  return out.append(w < width ? width - w : 0, ' ');
}

std::string aligned_rows(const std::vector<std::vector<std::string>>& rows,
                         const std::vector<bool>& right) {
  std::vector<std::size_t> widths(right.size(), 0);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      widths[c] = std::max(widths[c], display_width(row[c]));
    }
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c) line.append("  ");
      // A left-aligned last column is padded like the others; the loop below strips those spaces
      // again.
      line.append(right[c] ? pad_left(row[c], widths[c]) : pad_right(row[c], widths[c]));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.append(line).push_back('\n');
  }
  return out;
}

}  // namespace cipin
