// kept_phrases: phrases a user wants kept whole, each always one token, whatever the dictionary
// makes of it: names with a middle dot (奥巴马·侯赛因), words holding '+', '-', '%' or blanks
// (C++, COVID-19, iPhone 15 Pro, 3.5%).
//
//   cipin::kept_phrases kept;
//   kept.add("iPhone 15 Pro", "nz");
//   seg.set_conversion(nullptr, nullptr, &kept);  // "我买了iPhone 15 Pro" -> 我 / 买 / 了 / iPhone
//   15 Pro
//
// The rule: over the text, kept phrases are found first, left to right, the longest at each
// place, never overlapping, characters compared as they stand; each is one token (its tag, or
// "x" without one), and the stretches between are cut as texts of their own.
// Threads: read-only once filled; any number of threads may search it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cipin {

class kept_phrases {
 public:
  kept_phrases();

  // add: keeps `phrase` (well-formed UTF-8 without line ends, not empty) whole, tagged `tag` (""
  // for "x"); a phrase added again takes the later tag. Throws std::invalid_argument for a phrase
  // that breaks those rules, std::bad_alloc.
  void add(std::string_view phrase, std::string_view tag = {});

  bool empty() const { return count_ == 0; }

  // breaks_blocks: whether some phrase holds a character that is never part of a block
  // (segmenter.h, rule 1: a blank, most punctuation): text may be cut into pieces after such a
  // character only where no phrase can cover it, at line ends.
  bool breaks_blocks() const { return breaks_blocks_; }

  struct match {
    std::size_t begin = 0;
    std::size_t size = 0;  // 0: none
    std::string_view tag;  // "x" for a phrase added without one
  };
  // next: the first phrase found in `text` from byte `from` (a character's start) on, as the
  // rule finds them when the text's phrases before `from` end there. O(characters passed),
  // about a table look-up each where no phrase starts.
  match next(std::string_view text, std::size_t from) const;

 private:
  static std::uint64_t edge(std::uint32_t node, char32_t c) {
    return std::uint64_t{node} << 21 | c;
  }
  // Where a phrase may start, known from bytes alone so that most places are passed over without
  // decoding a character: a phrase of four bytes or more sets the bit of a hash of its first
  // four (starts_), a shorter one the bit of its first two (or its one byte and 0) in shorts_.
  static std::size_t start_bit(std::uint32_t four) {
    return (four * 0x9E3779B1u) >> (32 - kStartBits);
  }
  static constexpr unsigned kStartBits = 18;
  static bool test(const std::vector<std::uint64_t>& bits, std::size_t bit) {
    return (bits[bit >> 6] >> (bit & 63)) & 1;
  }
  static void set(std::vector<std::uint64_t>& bits, std::size_t bit) {
    bits[bit >> 6] |= std::uint64_t{1} << (bit & 63);
  }
  // may_start_at: whether the filters let a phrase start at byte `at` of n; inline, since it is
  // asked at every character.
  bool may_start_at(const std::uint8_t* bytes, std::size_t at, std::size_t n) const {
    if (has_shorts_ &&
        (test(shorts_, std::size_t{bytes[at]} << 8 | (at + 1 < n ? bytes[at + 1] : 0)) ||
         test(shorts_, std::size_t{bytes[at]} << 8))) {
      return true;
    }
    if (at + 4 > n) return false;
    std::uint32_t four;
    std::memcpy(&four, bytes + at, 4);
    return test(starts_, start_bit(four));
  }
  // longest_at: the longest phrase starting at byte `at`, size 0 for none.
  match longest_at(std::string_view text, std::size_t at) const;

  std::size_t count_ = 0;
  bool breaks_blocks_ = false;
  bool has_shorts_ = false;
  std::vector<std::uint64_t> starts_;
  std::vector<std::uint64_t> shorts_;
  std::vector<std::uint32_t> root_bmp_;  // by BMP character: the node it leads to, 0 for none
  std::unordered_map<std::uint64_t, std::uint32_t> edges_;  // (node, character) -> node
  std::vector<std::int32_t> tag_at_;                        // by node: index into tags_, -1
  std::deque<std::string> tags_;
};

}  // namespace cipin
