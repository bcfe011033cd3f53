/*
 * Answers class questions from a table of bits for ASCII and from ICU's general categories for the
 * rest. The table is filled on first use by the same slow functions that serve the other
 * characters, so both routes agree. A negative value fails the range test before the table is
 * indexed and then comes out false.
 */
#include "segment/char_class.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>

namespace cipin {
namespace {

// Han is shut out although its category is a letter, so callers that want both ask is_han as well.
bool is_word_char_slow(UChar32 c) {
  return c >= 0 && !is_han(c) &&
         (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool is_decimal_digit_slow(UChar32 c) { return c >= 0 && u_charType(c) == U_DECIMAL_DIGIT_NUMBER; }

}  // namespace

bool han_only(std::string_view text) {
  for (std::int32_t i = 0, n = static_cast<std::int32_t>(text.size()); i < n;) {
    UChar32 c;
    U8_NEXT(text.data(), i, n, c);
    if (!is_han(c)) return false;
  }
  return true;
}

const std::uint8_t* ascii_class_bits() {
  static const std::array<std::uint8_t, 128> bits = [] {
    std::array<std::uint8_t, 128> table{};
    for (UChar32 c = 0; c < 128; ++c) {
      bool word = is_word_char_slow(c);
      bool block =
          word || c == '+' || c == '#' || c == '&' || c == '.' || c == '_' || c == '%' || c == '-';
      // The digit 7 gets all three bits, 7 in all; % gets kBlockBit alone, 2; a space gets 0.
      table[c] = (word ? kWordBit : 0) | (block ? kBlockBit : 0) |
                 (is_decimal_digit_slow(c) ? kDigitBit : 0);
    }
    return table;
  }();
  return bits.data();
}

bool is_letter_or_number(UChar32 c) {
  if (c < 0) return false;
  if (c < 128) return (ascii_class_bits()[c] & kWordBit) != 0;  // ASCII has no mark
  return is_han(c) || (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

bool is_word_char(UChar32 c) {
  return c >= 0 && c < 128 ? (ascii_class_bits()[c] & kWordBit) != 0 : is_word_char_slow(c);
}

bool is_block_char(UChar32 c) {
  if (c >= 0 && c < 128) return (ascii_class_bits()[c] & kBlockBit) != 0;
  return is_han(c) || is_word_char_slow(c);
}

bool is_reference_block_char(UChar32 c, bool tagging) {
  if (c >= 0 && c < 128) {
    // The table counts both as block characters, so tagging has to refuse them before it is read.
    if (tagging && (c == '%' || c == '-')) return false;
    return (ascii_class_bits()[c] & kBlockBit) != 0;
  }
  return is_han(c);
}

bool is_decimal_digit(UChar32 c) {
  return c >= 0 && c < 128 ? (ascii_class_bits()[c] & kDigitBit) != 0 : is_decimal_digit_slow(c);
}

}  // namespace cipin
