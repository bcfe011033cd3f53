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
  // next: the first phrase of `text` from byte `from` (a character's start) on, as the rule
  // finds them when the text's phrases before `from` end there; {text.size(), 0} for none.
  // O(bytes passed): most places are answered sixteen at a time by the first and fourth bytes of
  // the phrases (SSSE3), so a text whose characters start no phrase costs a few instructions a
  // byte, whatever it holds.
  match next(std::string_view text, std::size_t from) const;

 private:
  // Where a phrase may start, known from bytes alone so that most places are passed over without
  // decoding a character: a phrase of four bytes or more sets the bit of its first and fourth
  // bytes in `ends` and of a hash of its first four in `starts`, a shorter one the bit of its
  // first two (or its one byte and 0) in `shorts`.
  // A plain view of the tables, so that a loop asking it holds it in registers; valid while the
  // phrases are, and unchanged.
  struct filter {
    const std::uint64_t* ends = nullptr;
    const std::uint64_t* starts = nullptr;
    const std::uint64_t* shorts = nullptr;  // null when no phrase is shorter than four bytes

    // may_start_at: whether a phrase may start at byte `at` of the n `bytes`.
    bool may_start_at(const std::uint8_t* bytes, std::size_t at, std::size_t n) const {
      if (shorts && (test(shorts, std::size_t{bytes[at]} << 8 | (at + 1 < n ? bytes[at + 1] : 0)) ||
                     test(shorts, std::size_t{bytes[at]} << 8))) {
        return true;
      }
      if (at + 4 > n || !test(ends, std::size_t{bytes[at]} << 8 | bytes[at + 3])) return false;
      std::uint32_t four;
      std::memcpy(&four, bytes + at, 4);
      return test(starts, start_bit(four));
    }
  };
  filter starts() const {
    return {ends_.data(), starts_.data(), has_shorts_ ? shorts_.data() : nullptr};
  }
  // longest_at: the longest phrase starting at byte `at` of `text`, size 0 for none; a table
  // look-up a character it goes over.
  match longest_at(std::string_view text, std::size_t at) const;

  static std::size_t start_bit(std::uint32_t four) {
    return (four * 0x9E3779B1u) >> (32 - kStartBits);
  }
  static constexpr unsigned kStartBits = 18;
  static bool test(const std::uint64_t* bits, std::size_t bit) {
    return (bits[bit >> 6] >> (bit & 63)) & 1;
  }
  static void set(std::uint64_t* bits, std::size_t bit) {
    bits[bit >> 6] |= std::uint64_t{1} << (bit & 63);
  }
  static std::uint64_t edge(std::uint32_t node, char32_t c) {
    return std::uint64_t{node} << 21 | c;
  }
  std::size_t count_ = 0;
  bool breaks_blocks_ = false;
  bool has_shorts_ = false;
  // Three byte sets: the first and the fourth bytes of phrases of four bytes or more, the first
  // bytes of shorter ones. Each is two shuffle tables: by a byte's low nibble, a bit for each of
  // the high nibbles 0-7 (the first table) or 8-15 (the second) whose byte the set holds.
  enum byte_set { kLongFirst, kLongFourth, kShortFirst };
  void hold(byte_set set, std::uint8_t b) {
    byte_sets_[2 * set + (b >> 7)][b & 15] |= static_cast<std::uint8_t>(1u << ((b >> 4) & 7));
  }
  alignas(16) std::uint8_t byte_sets_[6][16] = {};
  std::vector<std::uint64_t> ends_;
  std::vector<std::uint64_t> starts_;
  std::vector<std::uint64_t> shorts_;
  std::vector<std::uint32_t> root_bmp_;  // by BMP character: the node it leads to, 0 for none
  std::unordered_map<std::uint64_t, std::uint32_t> edges_;  // (node, character) -> node
  std::vector<std::int32_t> tag_at_;                        // by node: index into tags_, -1
  std::deque<std::string> tags_;
};

}  // namespace cipin
