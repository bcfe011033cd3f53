// count_rule: which tokens of a text count as words: by their length, and, when tags are asked
// for, by their part of speech (segmenter::segment_tagged). The segmenter's own word stream
// (segment_words) applies the plain rule, is_one_code_point, as it cuts.
#pragma once

#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/plain_text.h"
#include "segment/char_class.h"

namespace cipin {

// is_one_code_point: whether `token` (a token of the segmenter, never empty) is one character.
// A token is one code point when it is no longer than the sequence its lead byte starts; that
// also holds for an ill-formed sequence, which the segmenter cuts short. Such tokens never count.
inline bool is_one_code_point(std::string_view token) {
  const auto lead = static_cast<std::uint8_t>(token[0]);
  return token.size() <= static_cast<std::size_t>(U8_COUNT_TRAIL_BYTES(lead)) + 1;
}

// A tag to keep: exactly `name`, or every tag that starts with it when `prefix` ("n*").
struct tag_pattern {
  std::string name;
  bool prefix = false;
  bool operator==(const tag_pattern&) const = default;
};

// tag_pattern_of: a tag to keep as a user writes it, blanks around it allowed: letters a to z,
// as every tag of the tagger and of a user dictionary is, with a * after them taking every tag
// they begin ("*" alone: every tag); nullopt for anything else, which could never match a token.
inline std::optional<tag_pattern> tag_pattern_of(std::string_view text) {
  text = trim_ascii_space(text);
  tag_pattern p{std::string(text), text.ends_with('*')};
  if (p.prefix) p.name.pop_back();
  if (p.name.empty() && !p.prefix) return std::nullopt;
  for (const char c : p.name) {
    if (c < 'a' || c > 'z') return std::nullopt;
  }
  return p;
}

struct count_rule {
  // Tokens of fewer code points do not count. At 1, a token of one code point counts only
  // when it is a letter or a number (Han included): never a space, a punctuation mark or a mark
  // alone.
  std::size_t min_length = 2;
  // When not empty, tokens are cut and tagged as segment_tagged does, and only those with a
  // tag that some pattern matches count.
  std::vector<tag_pattern> tags;

  // When true, tokens are those of the reference's own precise cut (segmenter::
  // segment_as_reference, or tag_as_reference with tags), and a token of whitespace ("\r\n")
  // never counts: the words its keyword ranking weighs.
  bool reference_cut = false;

  // plain: the rule of the window's tally (segment_words).
  bool plain() const { return min_length == 2 && tags.empty() && !reference_cut; }

  // counts: whether `token` of the cut the rule names counts, by length and tag.
  bool counts(std::string_view token, std::string_view tag) const {
    if (!tags.empty() && !tag_matches(tag)) return false;
    if (reference_cut && token == "\r\n") return false;
    return long_enough(token);
  }

  // Tags are a few bytes: compared by hand, without a call.
  bool tag_matches(std::string_view tag) const {
    for (const tag_pattern& p : tags) {
      const std::size_t n = p.name.size();
      if (p.prefix ? tag.size() < n : tag.size() != n) continue;
      std::size_t i = 0;
      while (i < n && tag[i] == p.name[i]) ++i;
      if (i == n) return true;
    }
    return false;
  }

  // long_enough: whether `token`, a token of the segmenter, has min_length code points (an
  // ill-formed sequence, always a token of its own, counts as one). O(token).
  bool long_enough(std::string_view token) const {
    std::size_t n = 0;
    for (char byte : token) n += (static_cast<std::uint8_t>(byte) & 0xC0) != 0x80;
    if (n == 0) n = 1;
    if (n >= 2 || min_length > 1) return n >= min_length;
    UChar32 c = -1;
    std::int32_t i = 0;
    U8_NEXT(token.data(), i, static_cast<std::int32_t>(token.size()), c);
    return is_letter_or_number(c);
  }
};

}  // namespace cipin
