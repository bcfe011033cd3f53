#include "segment/kept_phrases.h"

#include <unicode/utf8.h>

#include <stdexcept>

#include "segment/char_class.h"

namespace cipin {

kept_phrases::kept_phrases() : first_bmp_(0x10000 / 64, 0), tag_at_{-1} {}

void kept_phrases::add(std::string_view phrase, std::string_view tag) {
  if (phrase.empty()) throw std::invalid_argument("a kept phrase is empty");
  std::uint32_t node = 0;
  bool breaks = false;
  char32_t first = 0;
  for (std::int32_t i = 0, n = static_cast<std::int32_t>(phrase.size()); i < n;) {
    UChar32 c;
    U8_NEXT(phrase.data(), i, n, c);
    if (c < 0) throw std::invalid_argument("a kept phrase is not UTF-8");
    if (c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029) {
      throw std::invalid_argument("a kept phrase holds a line end");
    }
    if (node == 0) first = static_cast<char32_t>(c);
    breaks |= !is_block_char(c);
    const auto [it, fresh] = edges_.try_emplace(edge(node, static_cast<char32_t>(c)),
                                                static_cast<std::uint32_t>(tag_at_.size()));
    if (fresh) tag_at_.push_back(-1);
    node = it->second;
  }
  if (first < 0x10000) {
    first_bmp_[first >> 6] |= std::uint64_t{1} << (first & 63);
  } else {
    first_astral_.insert(first);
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

kept_phrases::match kept_phrases::longest(std::string_view text, std::size_t at, char32_t first,
                                          std::size_t next) const {
  match best;
  auto it = edges_.find(edge(0, first));
  if (it == edges_.end()) return best;
  std::uint32_t node = it->second;
  std::size_t end = next;
  const auto n = static_cast<std::int32_t>(text.size());
  for (;;) {
    if (tag_at_[node] >= 0) best = {at, end - at, tags_[static_cast<std::size_t>(tag_at_[node])]};
    if (end >= text.size()) break;
    auto i = static_cast<std::int32_t>(end);
    UChar32 c;
    U8_NEXT(text.data(), i, n, c);
    if (c < 0) break;
    it = edges_.find(edge(node, static_cast<char32_t>(c)));
    if (it == edges_.end()) break;
    node = it->second;
    end = static_cast<std::size_t>(i);
  }
  return best;
}

kept_phrases::match kept_phrases::next(std::string_view text, std::size_t from) const {
  if (count_ == 0) return {text.size(), 0, {}};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto n = static_cast<std::int32_t>(text.size());
  for (auto i = static_cast<std::int32_t>(from); i < n;) {
    const std::int32_t at = i;
    UChar32 c;
    if (bytes[i] < 0x80) {
      c = bytes[i++];
    } else {
      U8_NEXT(text.data(), i, n, c);
      if (c < 0) continue;  // never part of a phrase
    }
    if (!may_start(static_cast<char32_t>(c))) continue;
    const match m = longest(text, static_cast<std::size_t>(at), static_cast<char32_t>(c),
                            static_cast<std::size_t>(i));
    if (m.size != 0) return m;
  }
  return {text.size(), 0, {}};
}

}  // namespace cipin
