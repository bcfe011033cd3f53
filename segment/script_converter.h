// script_converter: turns traditional Chinese into simplified exactly as one of OpenCC's
// configurations does ("t2s", "tw2s", "hk2s"), keeping the text's length in characters, so that
// whatever is found in the converted text can be reported as the span of the original it covers.
//
//   cipin::script_converter t2s("t2s");
//   cipin::converted_text converted;
//   t2s.convert("一個軟體", converted);   // converted.text(): 一个软体
//   converted.original(converted.text().substr(3, 3));  // 個
//
// Threads: a converter is read-only once made, and any number of threads may share it, each
// converting into a converted_text of its own.
//
// How a text is converted (OpenCC's own order): the text is cut into segments, each the longest
// key of the configuration's segmentation table found where the last one ended, and the
// characters between them; then each step of the conversion chain goes through every segment
// from its start, replacing at each place the longest key of the first table of the step's
// group that has any key there with that key's value. Keys never reach across a segment's end.
// Two things are kept as they stand where OpenCC stops: an ill-formed UTF-8 sequence (OpenCC
// refuses the text) and the character U+0000 (OpenCC ends the text there); neither is in any key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/conversion_tables.h"

namespace cipin {

// converted_text: a text as a converter converted it, and the way back to the original.
// Reused from text to text, it keeps its memory.
class converted_text {
 public:
  // text: the converted text: the original itself when the conversion changed nothing. Valid
  // while the original and this object live unchanged.
  std::string_view text() const { return changed_ ? std::string_view(text_) : original_; }
  bool changed() const { return changed_; }

  // original: the span of the original text that `piece` of text() covers. `piece` must be a
  // view into text() that starts and ends at whole characters (as the segmenter's tokens do).
  // O(1) when no character changed its length in UTF-8 bytes, else O(log of those that did).
  std::string_view original(std::string_view piece) const {
    if (!changed_ || shifts_.empty()) {
      return original_.substr(static_cast<std::size_t>(piece.data() - text().data()), piece.size());
    }
    const std::size_t begin =
        original_offset(static_cast<std::size_t>(piece.data() - text_.data()));
    const std::size_t end =
        original_offset(static_cast<std::size_t>(piece.data() + piece.size() - text_.data()));
    return original_.substr(begin, end - begin);
  }

 private:
  friend class script_converter;
  std::size_t original_offset(std::size_t converted) const;
  // replace: writes `c` for the original bytes begin..end, with what lies before them. Most
  // changes are of one three-byte character for another, written in place.
  void replace(std::size_t begin, std::size_t end, char32_t c) {
    if (in_place_ && end - begin == 3 && c >= 0x800 && c < 0x10000) {
      char* at = text_.data() + begin;
      at[0] = static_cast<char>(0xE0 | (c >> 12));
      at[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      at[2] = static_cast<char>(0x80 | (c & 0x3F));
      return;
    }
    replace_slowly(begin, end, c);
  }
  void replace_slowly(std::size_t begin, std::size_t end, char32_t c);

  std::string_view original_;
  bool changed_ = false;
  std::string text_;
  // While in_place_, text_ is the original with changes of the same length written over it;
  // else the bytes of the original up to copied_to_ are written, converted, in text_.
  bool in_place_ = false;
  std::size_t copied_to_ = 0;
  // From each first, on to the next, converted offset o stands for original o - first + second:
  // one pair after every character whose UTF-8 changed its length.
  std::vector<std::pair<std::size_t, std::size_t>> shifts_;
  // Scratch, by character of the run being converted: its code point as read, as converted,
  // and its byte offset in the text (one more for the end); and where its segments end.
  std::vector<std::int32_t> read_;
  std::vector<std::int32_t> code_points_;
  std::vector<std::size_t> starts_;
  std::vector<std::size_t> segment_ends_;
};

class script_converter {
 public:
  // The converter of configuration `config` of `tables`, which must outlive it. Throws
  // std::invalid_argument when the tables have no such configuration, std::bad_alloc. The
  // tables' indexes are used in place: making one costs a few pointers.
  explicit script_converter(std::string_view config,
                            const conversion_tables& tables = conversion_tables::builtin());

  // convert: `text` (UTF-8; see above for what is not) converted into `out`, which refers to
  // `text` afterwards. O(characters · longest key) at worst: one look-up a character, and a
  // walk of the keys that start with it where some do; ASCII is skipped eight bytes at a time.
  // Memory: the converted text, when something changed (about the text's size); where the
  // configuration has more than one step (tw2s, hk2s), 20 bytes a character of the longest run
  // of characters that keys hold. Offsets are 64-bit: a text of any size converts. Throws
  // std::bad_alloc.
  void convert(std::string_view text, converted_text& out) const;

  // convert_word: `word` converted on its own (as a text of its own).
  std::string convert_word(std::string_view word) const;

  // How many of a text's Han characters (Unicode's unified ideographs) the conversion changes.
  struct han_count {
    std::size_t han = 0;
    std::size_t changed = 0;
  };
  // changed_han: of `text`, converted into `scratch`.
  han_count changed_han(std::string_view text, converted_text& scratch) const;

 private:
  struct index {
    std::uint32_t table = 0;
    std::uint8_t bit = 0;      // its flag in the configuration
    bool single_only = false;  // every key is one character
    conversion_tables::bmp_view<std::uint32_t> first_keys{};
    std::span<const conversion_tables::entry> entries;
  };
  const index& index_of(std::uint32_t table) const;
  // first_key: 1 + the index of the first entry of `ix` whose key starts with `c`, 0 for none.
  std::uint32_t first_key(const index& ix, std::int32_t c) const;
  void convert(std::string_view text, converted_text& out, han_count* han) const;
  void convert_in_one_pass(std::string_view text, converted_text& out, han_count* han) const;
  void convert_by_runs(std::string_view text, converted_text& out, han_count* han) const;
  // convert_run: converts out.read_, a run of characters that are all in keys, into
  // out.code_points_.
  void convert_run(converted_text& out) const;
  // longest: the entry of the longest key of `ix` that the code points at `at` begin with,
  // reading no further than `end`; null when there is none.
  const conversion_tables::entry* longest(const index& ix, const std::int32_t* at,
                                          const std::int32_t* end) const;
  // flags_of: the configuration's flags of `c` (conversion_format.h); 0 for an ill-formed one.
  std::uint8_t flags_of(std::int32_t c) const {
    if (c < 0) return 0;
    if (c < 0x10000) return flags_[static_cast<char32_t>(c)];
    return tables_->astral_flags(*config_, static_cast<char32_t>(c));
  }
  static constexpr std::uint8_t kInKey = conversion_format::kInKey;

  const conversion_tables* tables_;
  const conversion_tables::config* config_ = nullptr;
  conversion_tables::bmp_view<std::uint8_t> flags_{};
  std::vector<index> indexes_;
  const index* segmentation_ = nullptr;
  // The chain's steps, each the tables of its group in order.
  std::vector<std::vector<const index*>> steps_;
  bool one_pass_ = false;       // convert_in_one_pass does what segments and steps do
  bool ascii_in_keys_ = false;  // some key holds an ASCII character
};

}  // namespace cipin
