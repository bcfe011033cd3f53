// char_class: the character classes the segmenter cuts text by. Classes come from ICU's general
// categories. A negative value stands for an ill-formed UTF-8 sequence and is in no class.
#pragma once

#include <unicode/umachine.h>

#include <cstdint>
#include <string_view>

namespace cipin {

// is_han: the CJK ideographs the dictionary and the HMM cover, U+4E00..U+9FD5.
inline bool is_han(UChar32 c) { return c >= 0x4E00 && c <= 0x9FD5; }

// han_only: whether `text` (UTF-8) is is_han characters alone; true for "", false for an
// ill-formed sequence.
bool han_only(std::string_view text);

// han_at: the Han character whose UTF-8 is the three bytes at `p` (every is_han character
// takes three), without checks.
inline char32_t han_at(const char* p) {
  const auto bytes = reinterpret_cast<const std::uint8_t*>(p);
  return (char32_t{bytes[0] & 0x0Fu} << 12) | (char32_t{bytes[1] & 0x3Fu} << 6) |
         (bytes[2] & 0x3Fu);
}

// is_word_char: a letter, mark or number (general categories L, M, N) outside the Han range:
// ASCII and full-width letters and digits, accented Latin, kana, rarer ideographs.
bool is_word_char(UChar32 c);

// is_letter_or_number: Han, or a letter or number (general categories L and N) of any script:
// what a word of one character must be. A mark alone (a combining accent) is none.
bool is_letter_or_number(UChar32 c);

// is_block_char: Han, a word character, or one of the ASCII characters + # & . _ % -. Runs of
// these are segmented together; every other character is a token of its own.
bool is_block_char(UChar32 c);

// is_reference_block_char: whether the reference segmenter's cut takes `c` into a block: Han,
// or an ASCII letter, digit or one of + # & . _ % - (its tagger's cut, `tagging`, leaves out %
// and -). Between a block and what is not, its cut of a text falls apart into the cuts of the
// two sides.
bool is_reference_block_char(UChar32 c, bool tagging);

// is_decimal_digit: general category Nd, of any script.
bool is_decimal_digit(UChar32 c);

// The classes of the 128 ASCII characters as bit sets, for loops that classify most characters
// without a call. The table is computed from ICU on first use and lives for the program's run.
enum ascii_class : std::uint8_t { kWordBit = 1, kBlockBit = 2, kDigitBit = 4 };
const std::uint8_t* ascii_class_bits();

}  // namespace cipin
