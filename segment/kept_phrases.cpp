/*
 * Keeps the phrases in a trie over code points and finds them in a text behind filters that look
 * at bytes alone. add enters each phrase in the trie, the bit tables and the byte sets together; a
 * phrase absent from a filter would be passed over without the trie being asked. next goes from
 * coarse filter to fine, sixteen places at a time where SSSE3 is present, and asks longest_at only
 * about places that pass. A filter may let through too much but must not refuse a phrase's start.
 */
#include "segment/kept_phrases.h"

#include <unicode/utf8.h>

#include <bit>
#include <cstring>
#include <stdexcept>

#include "segment/char_class.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define CIPIN_BYTE_SETS_BY_SHUFFLE 1
#endif

namespace cipin {

// Node 0 is the root and has no tag, so tag_at_ begins with one -1. Children therefore number from
// 1, which leaves 0 in root_bmp_ free to mean that no phrase starts with the character.
kept_phrases::kept_phrases()
    : ends_(0x10000 / 64, 0),
      starts_((std::size_t{1} << kStartBits) / 64, 0),
      shorts_(0x10000 / 64, 0),
      root_bmp_(0x10000, 0),
      tag_at_{-1} {}

void kept_phrases::add(std::string_view phrase, std::string_view tag) {
  if (phrase.empty()) throw std::invalid_argument("a kept phrase is empty");
  // Decoding the whole phrase first means that one refused halfway leaves the trie and the filters
  // as they were.
  std::u32string chars;
  for (std::int32_t i = 0, n = static_cast<std::int32_t>(phrase.size()); i < n;) {
    UChar32 c;
    U8_NEXT(phrase.data(), i, n, c);
    if (c < 0) throw std::invalid_argument("a kept phrase is not UTF-8");
    // A text may be cut into pieces at line ends, so a phrase reaching across one could be missed.
    if (c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029) {
      throw std::invalid_argument("a kept phrase holds a line end");
    }
    chars.push_back(static_cast<char32_t>(c));
  }
  std::uint32_t node = 0;
  bool breaks = false;
  for (const char32_t c : chars) {
    breaks |= !is_block_char(static_cast<UChar32>(c));
    // The size of tag_at_ is the next free node number, so a fresh edge must be followed by
    // exactly one push_back.
    const auto [it, fresh] =
        edges_.try_emplace(edge(node, c), static_cast<std::uint32_t>(tag_at_.size()));
    if (fresh) tag_at_.push_back(-1);
    if (node == 0 && c < 0x10000) root_bmp_[c] = it->second;
    node = it->second;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(phrase.data());
  if (phrase.size() >= 4) {
    std::uint32_t four;
    std::memcpy(&four, bytes, 4);
    set(starts_.data(), start_bit(four));
    set(ends_.data(), std::size_t{bytes[0]} << 8 | bytes[3]);
    hold(kLongFirst, bytes[0]);
    hold(kLongFourth, bytes[3]);
  } else {
    set(shorts_.data(), std::size_t{bytes[0]} << 8 | (phrase.size() > 1 ? bytes[1] : 0));
    hold(kShortFirst, bytes[0]);
    has_shorts_ = true;
  }
  breaks_blocks_ |= breaks;
  if (tag_at_[node] < 0) ++count_;
  const std::string_view named = tag.empty() ? std::string_view("x") : tag;
  std::int32_t index = -1;
  for (std::size_t t = 0; t < tags_.size(); ++t) {
    if (tags_[t] == named) index = static_cast<std::int32_t>(t);
  }
  if (index < 0) {
    // Matches carry views into these strings; a deque leaves them in place when it grows at its
    // end.
    tags_.emplace_back(named);
    index = static_cast<std::int32_t>(tags_.size() - 1);
  }
  tag_at_[node] = index;
}

kept_phrases::match kept_phrases::longest_at(std::string_view text, std::size_t at) const {
  match best;
  const auto n = static_cast<std::int32_t>(text.size());
  auto i = static_cast<std::int32_t>(at);
  UChar32 c;
  U8_NEXT(text.data(), i, n, c);
  if (c < 0) return best;
  const auto first = static_cast<char32_t>(c);
  std::uint32_t node = 0;
  if (first < 0x10000) {
    node = root_bmp_[first];
  } else if (auto it = edges_.find(edge(0, first)); it != edges_.end()) {
    node = it->second;
  }
  if (node == 0) return best;
  for (auto end = static_cast<std::size_t>(i);;) {
    // A longer phrase overwrites a shorter one on the same path: with C and C++ both kept, the
    // walk over C++ records size 1, then 3.
    if (tag_at_[node] >= 0) best = {at, end - at, tags_[static_cast<std::size_t>(tag_at_[node])]};
    if (end >= text.size()) break;
    i = static_cast<std::int32_t>(end);
    U8_NEXT(text.data(), i, n, c);
    if (c < 0) break;
    const auto it = edges_.find(edge(node, static_cast<char32_t>(c)));
    if (it == edges_.end()) break;
    node = it->second;
    end = static_cast<std::size_t>(i);
  }
  return best;
}

namespace {

#if defined(CIPIN_BYTE_SETS_BY_SHUFFLE)
struct shuffle_set {
  __m128i low, high;
};

__attribute__((target("ssse3"))) shuffle_set shuffle_set_at(const std::uint8_t (*tables)[16]) {
  return {_mm_load_si128(reinterpret_cast<const __m128i*>(tables[0])),
          _mm_load_si128(reinterpret_cast<const __m128i*>(tables[1]))};
}

// in_set: 0xFF in each byte of v that `set` holds, 0 elsewhere.
__attribute__((target("ssse3"))) __m128i in_set(__m128i v, const shuffle_set& set) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i lo = _mm_and_si128(v, nibble);
  // SSE has no shift by bytes; the 16-bit one drags in bits of the neighbouring byte, which the
  // nibble mask clears.
  const __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
  const __m128i upper = _mm_cmpgt_epi8(hi, _mm_set1_epi8(7));
  const __m128i row = _mm_or_si128(_mm_andnot_si128(upper, _mm_shuffle_epi8(set.low, lo)),
                                   _mm_and_si128(upper, _mm_shuffle_epi8(set.high, lo)));
  // The bit is the high nibble modulo 8, as hold sets it: 0xE4 has low nibble 4 and high nibble
  // 14, so row is entry 4 of the second table and the bit tested is 1 << 6, or 64.
  const __m128i bit_of_hi = _mm_shuffle_epi8(
      _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128), hi);
  const __m128i held = _mm_and_si128(row, bit_of_hi);
  return _mm_cmpeq_epi8(held, bit_of_hi);
}

// mask_by_shuffle: bit i set where the first byte at bytes + i is in the first set and the
// fourth in the second, or the first in the third; `sets` as kept_phrases::byte_sets_.
__attribute__((target("ssse3"))) std::uint64_t mask_by_shuffle(const std::uint8_t* bytes,
                                                               const std::uint8_t (*sets)[16]) {
  const shuffle_set firsts = shuffle_set_at(sets);
  const shuffle_set fourths = shuffle_set_at(sets + 2);
  const shuffle_set shorts = shuffle_set_at(sets + 4);
  std::uint64_t mask = 0;
  for (unsigned i = 0; i < 64; i += 16) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i fourth = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 3));
    const __m128i may = _mm_or_si128(_mm_and_si128(in_set(first, firsts), in_set(fourth, fourths)),
                                     in_set(first, shorts));
    mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(may))} << i;
  }
  return mask;
}

const bool has_ssse3 = __builtin_cpu_supports("ssse3");
#endif

}  // namespace

kept_phrases::match kept_phrases::next(std::string_view text, std::size_t from) const {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t n = text.size();
  const filter f = starts();
  std::size_t at = from;
#if defined(CIPIN_BYTE_SETS_BY_SHUFFLE)
  if (has_ssse3) {
    // Fourth bytes are loaded 3 ahead, so a block of 64 places reads 67 bytes.
    for (; at + 64 + 3 <= n; at += 64) {
      // The sets let through places the tables refuse (the first byte of one phrase beside the
      // fourth of another); only those are asked of the tables.
      std::uint64_t may = mask_by_shuffle(bytes + at, byte_sets_);
      // Lowest bit first, so the leftmost place that holds a phrase wins.
      while (may != 0) {
        const std::size_t p = at + static_cast<std::size_t>(std::countr_zero(may));
        may &= may - 1;
        if (!f.may_start_at(bytes, p, n)) continue;
        if (const match m = longest_at(text, p); m.size != 0) return m;
      }
    }
  }
#endif
  // A phrase starts at a byte that is no continuation byte (10xxxxxx); a stray byte that starts
  // nothing passes the filters rarely, and no phrase is found there.
  for (; at < n; ++at) {
    // Takes the last places, at most 66, that the blocks left over, or the whole stretch without
    // SSSE3.
    if ((bytes[at] & 0xC0) == 0x80 || !f.may_start_at(bytes, at, n)) continue;
    if (const match m = longest_at(text, at); m.size != 0) return m;
  }
  return {n, 0, {}};
}

}  // namespace cipin
