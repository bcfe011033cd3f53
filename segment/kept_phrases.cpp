#include "segment/kept_phrases.h"

#include <unicode/utf8.h>

#include <bit>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "segment/char_class.h"

namespace cipin {

kept_phrases::kept_phrases()
    : starts_((std::size_t{1} << kStartBits) / 64, 0),
      shorts_(0x10000 / 64, 0),
      root_bmp_(0x10000, 0),
      tag_at_{-1} {}

void kept_phrases::add(std::string_view phrase, std::string_view tag) {
  if (phrase.empty()) throw std::invalid_argument("a kept phrase is empty");
  std::u32string chars;
  for (std::int32_t i = 0, n = static_cast<std::int32_t>(phrase.size()); i < n;) {
    UChar32 c;
    U8_NEXT(phrase.data(), i, n, c);
    if (c < 0) throw std::invalid_argument("a kept phrase is not UTF-8");
    if (c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029) {
      throw std::invalid_argument("a kept phrase holds a line end");
    }
    chars.push_back(static_cast<char32_t>(c));
  }
  std::uint32_t node = 0;
  bool breaks = false;
  for (const char32_t c : chars) {
    breaks |= !is_block_char(static_cast<UChar32>(c));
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
    set(starts_, start_bit(four));
  } else {
    set(shorts_, std::size_t{bytes[0]} << 8 | (phrase.size() > 1 ? bytes[1] : 0));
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

kept_phrases::match kept_phrases::next(std::string_view text, std::size_t from) const {
  const std::size_t n = text.size();
  if (count_ == 0) return {n, 0, {}};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  // A phrase starts where a character does, at a byte that is no continuation byte (10xxxxxx);
  // only there is a phrase looked for. A stray byte that starts nothing passes the filters
  // rarely, and no phrase is found there.
  std::size_t at = from;
#if defined(__SSE2__)
  const __m128i below_0xC0 = _mm_set1_epi8(static_cast<char>(0xC0));
  for (; at + 16 <= n; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    // Continuation bytes are 0x80..0xBF, as signed bytes -128..-65: less than 0xC0's -64.
    auto starts =
        static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmplt_epi8(v, below_0xC0))) & 0xFFFFu;
    while (starts != 0) {
      const std::size_t p = at + static_cast<std::size_t>(std::countr_zero(starts));
      starts &= starts - 1;
      if (!may_start_at(bytes, p, n)) continue;
      const match m = longest_at(text, p);
      if (m.size != 0) return m;
    }
  }
#endif
  for (; at < n; ++at) {
    if ((bytes[at] & 0xC0) == 0x80 || !may_start_at(bytes, at, n)) continue;
    const match m = longest_at(text, at);
    if (m.size != 0) return m;
  }
  return {n, 0, {}};
}

}  // namespace cipin
