/*
 * Turns a source's bytes into dictionary entries: chunks go to a line_splitter, whose callback
 * checks a line's UTF-8, trims it, finds where its word ends, parses the frequency and adds the
 * entry to one or two user_words. The UTF-8 check must come first, because the steps after it walk
 * the line by characters. A non-empty string from the callback is an error, which feed or finish
 * passes back to end the reading.
 */
#include "text_io/user_dictionary.h"

#include <unicode/utf8.h>

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "model/plain_text.h"
#include "segment/char_class.h"
#include "text_io/line_splitter.h"
#include "text_io/utf8_check.h"

namespace cipin {
namespace {

bool all_of(std::string_view s, bool (*test)(char)) {
  // A group needs one character at least, so two spaces in a row, as in "  5", match nothing.
  if (s.empty()) return false;
  for (char c : s) {
    if (!test(c)) return false;
  }
  return true;
}
bool digit(char c) { return c >= '0' && c <= '9'; }
bool lower(char c) { return c >= 'a' && c <= 'z'; }

// Whether `rest` matches ( [0-9]+)?( [a-z]+)?$ whole, and its two groups.
bool split_rest(std::string_view rest, std::string_view& frequency, std::string_view& tag) {
  // Emptied first, so that a group the rest leaves out reads as empty.
  frequency = {};
  tag = {};
  if (rest.empty()) return true;
  if (rest[0] != ' ') return false;
  // For " 12 n" `second` is 3, which gives the groups "12" and "n".
  const std::size_t second = rest.find(' ', 1);
  const std::string_view first =
      rest.substr(1, second == std::string_view::npos ? std::string_view::npos : second - 1);
  if (second == std::string_view::npos) {
    if (all_of(first, digit)) {
      frequency = first;
      return true;
    }
    if (all_of(first, lower)) {
      tag = first;
      return true;
    }
    return false;
  }
  // A further space stays in `last` and fails the test for letters, and a tag before a frequency
  // fails too.
  const std::string_view last = rest.substr(second + 1);
  if (all_of(first, digit) && all_of(last, lower)) {
    frequency = first;
    tag = last;
    return true;
  }
  return false;
}

// Whether every character of `word` can lie inside a block.
bool can_be_cut_out(std::string_view word) {
  for (std::int32_t i = 0, n = static_cast<std::int32_t>(word.size()); i < n;) {
    UChar32 c;
    U8_NEXT(word.data(), i, n, c);
    if (!(is_han(c) || is_block_char(c))) return false;
  }
  return true;
}

}  // namespace

std::string add_dictionary_file(byte_source& source, const std::string& name, user_words& words,
                                std::vector<std::string>& warnings, converted_words also) {
  constexpr std::size_t kChunk = std::size_t{64} << 10;
  std::string chunk;
  // Lines end at LF alone, as the reference reads the file.
  line_splitter lines(line_ends::lf);
  const auto take = [&](std::string_view raw, std::size_t number,
                        std::size_t line_start) -> std::string {
    const std::string place = name + ":" + std::to_string(number);
    // Checked before trimming, while offsets still count from the line's first byte: a fault at 3
    // in a line that starts at 10 is byte 13.
    if (const std::optional<std::size_t> bad = find_invalid_utf8(raw)) {
      return place + ": invalid UTF-8 at byte " + std::to_string(line_start + *bad);
    }
    std::string_view text = trim_ascii_space(raw);
    while (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
    if (text.empty()) return {};
    // The shortest word (one character at least) after which the rest matches.
    std::string_view word;
    std::string_view frequency;
    std::string_view tag;
    // For "ab 12 n" the try after "a" fails and the one after "ab" matches. An empty rest matches
    // too, so the loop always finds a word: "ab 12 N" has no valid tag and is one word whole.
    for (std::int32_t i = 0, n = static_cast<std::int32_t>(text.size()); i < n;) {
      U8_FWD_1(text.data(), i, n);
      if (split_rest(text.substr(static_cast<std::size_t>(i)), frequency, tag)) {
        word = text.substr(0, static_cast<std::size_t>(i));
        break;
      }
    }
    // Stays empty when no frequency is written, which keeps that case apart from a written 0.
    std::optional<std::uint64_t> f;
    if (!frequency.empty()) {
      std::uint64_t value = 0;
      // The text is digits only, so this fails only past the largest 64-bit value, as
      // 18446744073709551616 does.
      const auto [at, error] =
          std::from_chars(frequency.data(), frequency.data() + frequency.size(), value);
      if (error != std::errc() || at != frequency.data() + frequency.size()) {
        return place + ": the frequency " + std::string(frequency) +
               " is past what a 64-bit count holds";
      }
      f = value;
    }
    try {
      words.add(word, f, tag);
      if (also.words) also.words->add(also.converter->convert_word(word), f, tag);
    } catch (const std::overflow_error&) {
      return place + ": the frequency " + std::string(frequency) +
             " is past what a 64-bit count holds";
    }
    if (!can_be_cut_out(word)) {
      warnings.push_back(place + ": " + std::string(word) +
                         " can never be cut out: it holds a character that is never part of a "
                         "word");
    }
    return {};
  };
  for (bool at_end = false; !at_end;) {
    chunk.clear();
    if (std::string reason = source.read(chunk, kChunk); !reason.empty()) {
      return name + ": " + reason;
    }
    // A chunk shorter than asked for is taken as the end, so a source must fill the chunk while it
    // has more. A text of exactly 64 KiB takes a second, empty read.
    at_end = chunk.size() < kChunk;
    if (std::string fault = lines.feed(chunk, take); !fault.empty()) return fault;
  }
  return lines.finish(take);
}

}  // namespace cipin
