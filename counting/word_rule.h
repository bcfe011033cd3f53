// word_rule: which tokens of the segmenter are words that count.
#pragma once

#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cipin {

// is_one_code_point: whether `token` (a token of the segmenter, never empty) is one character.
// A token is one code point when it is no longer than the sequence its lead byte starts; that
// also holds for an ill-formed sequence, which the segmenter cuts short. Such tokens never count.
inline bool is_one_code_point(std::string_view token) {
  const auto lead = static_cast<std::uint8_t>(token[0]);
  return token.size() <= static_cast<std::size_t>(U8_COUNT_TRAIL_BYTES(lead)) + 1;
}

}  // namespace cipin
