/*
 * Sorts code points into word characters, block characters and decimal digits by ICU's general
 * categories. Word and block answers for ASCII come from a table that the slow test fills once, at
 * first use, so both paths agree.
 */
#include "counting/char_class.h"

#include <array>
#include <unicode/uchar.h>

namespace cipin {
namespace {

// Takes letters, marks and numbers outside Han; a negative c, which ICU's decoding macros give for
// ill-formed input, is refused before the property lookup.
bool is_word_char_slow(UChar32 c) {
  return c >= 0 && !is_han(c) &&
         (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

// ASCII is most of the non-Han text, so its classes are looked up once and kept.
struct ascii_classes {
  std::array<bool, 128> word{}, block{};
  ascii_classes() {
    for (UChar32 c = 0; c < 128; ++c) {
      word[c] = is_word_char_slow(c);
      block[c] = word[c] || c == '+' || c == '#' || c == '&' || c == '.' || c == '_' ||
                 c == '%' || c == '-';
    }
  }
};
const ascii_classes& ascii() {
  static const ascii_classes classes;
  return classes;
}

}  // namespace

bool is_word_char(UChar32 c) {
  return c >= 0 && c < 128 ? ascii().word[c] : is_word_char_slow(c);
}

bool is_block_char(UChar32 c) {
  if (c >= 0 && c < 128) return ascii().block[c];
  return is_han(c) || is_word_char_slow(c);
}

bool is_decimal_digit(UChar32 c) { return c >= 0 && u_charType(c) == U_DECIMAL_DIGIT_NUMBER; }

}  // namespace cipin
