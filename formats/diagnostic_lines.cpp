/*
 * Writes rankings and word lists as bracketed lines. list_line sets the brackets, the separators
 * and the final line break, and a callback writes each item, so the kinds of line differ only in
 * their callbacks. Words pass through append_quoted, which decodes one code point at a time and
 * then copies it or writes an escape.
 */
#include "formats/diagnostic_lines.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <algorithm>
#include <cstdint>

namespace cipin {
namespace {

bool is_printable(UChar32 c) {
  // Visible ASCII and the unified ideographs, nearly every character of a ranking, are
  // printable without a look-up.
  if ((c >= ' ' && c < 0x7F) || (c >= 0x4E00 && c <= 0x9FFF)) return true;
  // The ASCII space belongs to category Zs as well; it counts as printable only because the range
  // test above has already accepted it.
  constexpr std::uint32_t kNotPrintable = U_GC_CC_MASK | U_GC_CF_MASK | U_GC_CS_MASK |
                                          U_GC_CO_MASK | U_GC_CN_MASK | U_GC_ZL_MASK |
                                          U_GC_ZP_MASK | U_GC_ZS_MASK;
  return (U_GET_GC_MASK(c) & kNotPrintable) == 0;
}

// Writes the highest digit first: 0xad in two digits is shifted by 4 for the a, then by 0 for the
// d. Higher bits are dropped, so callers choose enough digits for the value.
void append_hex(std::string& out, char kind, std::uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('\\');
  out.push_back(kind);
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out.push_back(kHex[(value >> shift) & 15]);
}

template <class Items, class Item>
std::string list_line(const Items& items, Item item) {
  std::string line = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) line += ", ";
    item(line, items[i]);
  }
  line += "]\n";
  return line;
}

}  // namespace

void append_quoted(std::string& out, std::string_view utf8) {
  out.push_back('\'');
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  for (std::size_t pos = 0; pos < utf8.size();) {
    UChar32 c;
    std::int32_t length = 0;
    // `length` comes back as the number of bytes read, at least one even when they are ill-formed,
    // so the loop always moves on.
    U8_NEXT(bytes + pos, length,
            static_cast<std::int32_t>(std::min<std::size_t>(utf8.size() - pos, 4)), c);
    if (c < 0) {
      // Not text at all: show each byte, so nothing raw reaches the line.
      for (std::int32_t k = 0; k < length; ++k) append_hex(out, 'x', bytes[pos + k], 2);
    } else if (c == '\'' || c == '\\') {
      // Tested before is_printable, which accepts both characters and would let them through
      // without the backslash.
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (is_printable(c)) {
      out.append(utf8.substr(pos, static_cast<std::size_t>(length)));
    } else if (c < 0x100) {
      append_hex(out, 'x', static_cast<std::uint32_t>(c), 2);
    } else if (c < 0x10000) {
      append_hex(out, 'u', static_cast<std::uint32_t>(c), 4);
    } else {
      append_hex(out, 'U', static_cast<std::uint32_t>(c), 8);
    }
    pos += static_cast<std::size_t>(length);
  }
  out.push_back('\'');
}

std::string ranking_line(const ranking& top_10) {
  return list_line(top_10, [](std::string& line, const ranking_entry& e) {
    line += "(";
    append_quoted(line, e.word);
    line.append(", ").append(std::to_string(e.count)).append(")");
  });
}

std::string quoted_line(const std::vector<std::string>& items) {
  return list_line(items, [](std::string& line, const std::string& s) { append_quoted(line, s); });
}

std::string words_line(const ranking& top_10) {
  return list_line(top_10,
                   [](std::string& line, const ranking_entry& e) { append_quoted(line, e.word); });
}

std::string counts_line(const ranking& top_10) {
  return list_line(top_10, [](std::string& line, const ranking_entry& e) {
    // Decimal digits need no escapes, so bare quotes give the same text as append_quoted.
    line.append("'").append(std::to_string(e.count)).append("'");
  });
}

std::string diagnostic_lines(const ranking& top_10) {
  return ranking_line(top_10) + words_line(top_10) + counts_line(top_10);
}

}  // namespace cipin
