/*
 * Reads a word list into flat arrays: the code points of all words run together in one array, and
 * a record per line holds where its word begins, its length, frequency and tag number. Each line
 * is trimmed, checked as UTF-8 and split at spaces, and its frequency goes through a parser that
 * follows Python's rules for whole numbers. The first fault ends the reading with a message, and
 * what was appended before it stays in the output.
 */
#include "tools/model_compiler/dictionary_reader.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "model/model_format.h"
#include "model/plain_text.h"
#include "tools/model_compiler/compiler_io.h"

namespace cipin {
namespace {

// Python's str.isspace(): ASCII whitespace, the information separators \x1c..\x1f, and
// Unicode's White_Space.
bool is_python_space(UChar32 c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || u_isUWhiteSpace(c);
}

// Whether text[begin, end) is well-formed UTF-8, ASCII first since it nearly always is.
bool is_utf8(std::string_view text) {
  std::int32_t i = 0;
  const auto n = static_cast<std::int32_t>(text.size());
  while (i < n) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    UChar32 c;
    U8_NEXT(text.data(), i, n, c);
    if (c < 0) return false;
  }
  return true;
}

}  // namespace

// `value` is written only on success.
bool python_whole_number(std::string_view field, std::int64_t& value) {
  // Nearly every frequency is plain ASCII digits.
  if (!field.empty() && field.size() <= 18 &&
      std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // Eighteen digits give at most 10^18 - 1, well below 2^63, so this path needs no overflow
    // check.
    std::int64_t n = 0;
    for (const char c : field) n = n * 10 + (c - '0');
    value = n;
    return true;
  }
  // The slower path takes what Python's int() also accepts: surrounding whitespace, one sign,
  // underscores and decimal digits of other scripts.
  std::u32string chars;
  if (!decode_utf8(field, chars)) return false;
  std::size_t b = 0, e = chars.size();
  while (b < e && is_python_space(static_cast<UChar32>(chars[b]))) ++b;
  while (e > b && is_python_space(static_cast<UChar32>(chars[e - 1]))) --e;
  bool negative = false;
  if (b < e && (chars[b] == U'+' || chars[b] == U'-')) negative = chars[b++] == U'-';
  // Nothing is left after an empty field, blanks or a lone sign.
  if (b == e) return false;
  // Built as a negative number, which reaches one further than a positive one.
  std::int64_t n = 0;
  // False at the start and after an underscore, so "_1" and "1__2" fail, while "1_000" gives 1000.
  bool after_digit = false;
  for (std::size_t i = b; i < e; ++i) {
    const auto c = static_cast<UChar32>(chars[i]);
    if (c == U'_') {
      // Single underscores between digits only.
      if (!after_digit || i + 1 == e) return false;
      after_digit = false;
      continue;
    }
    if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER) return false;
    const int d = u_charDigitValue(c);
    if (d < 0 || d > 9) return false;
    // Division rounds towards zero, so this tests exactly whether n * 10 - d would pass the
    // minimum. With n = -922337203685477580, a digit 8 still fits and reaches -2^63, but 9 is
    // refused.
    if (n < (std::numeric_limits<std::int64_t>::min() + d) / 10) return false;
    n = n * 10 - d;
    after_digit = true;
  }
  // 2^63 without a minus sign has no positive counterpart in 64 bits, and negating it below would
  // overflow.
  if (!negative && n == std::numeric_limits<std::int64_t>::min()) return false;
  value = negative ? n : -n;
  return true;
}

std::string read_dictionary_lines(std::string_view name, std::string_view text,
                                  dictionary_lines& out) {
  // A byte order mark left in place would become part of the first word.
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  // Tags by their bytes (at most 7) packed into a number, so that a line's costs no string.
  std::unordered_map<std::uint64_t, std::uint8_t> tag_index;
  // Room for every line and character, taken as it is written.
  out.lines.reserve(out.lines.size() +
                    static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  out.chars.reserve(out.chars.size() + text.size());
  std::size_t line_no = 0;
  bool some_word = false;
  while (!text.empty()) {
    ++line_no;
    const std::size_t eol = text.find('\n');
    const std::string_view raw = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    const std::string_view line = trim_ascii_space(raw);
    // Checking the whole line here lets the word be decoded below without testing for errors.
    // Cutting at a space cannot split a character, since a space byte never occurs inside a
    // multi-byte sequence.
    if (!is_utf8(line)) return located(name, line_no, "invalid UTF-8");
    const std::size_t space = line.find(' ');
    if (line.empty() || space == std::string_view::npos) {
      return located(name, line_no, "expected \"word frequency [tag]\"");
    }
    const std::string_view word = line.substr(0, space);
    std::string_view rest = line.substr(space + 1);
    // "词频 12 n" gives the word 词频, frequency 12 and tag n; a fourth field would be ignored. Two
    // spaces after the word make the frequency empty, which is refused as not a number.
    const std::size_t second_space = rest.find(' ');
    const std::string_view frequency = rest.substr(0, second_space);
    std::string_view tag;
    if (second_space != std::string_view::npos) {
      rest.remove_prefix(second_space + 1);
      tag = rest.substr(0, rest.find(' '));
    }
    std::int64_t figure = 0;
    if (!python_whole_number(frequency, figure)) {
      return located(name, line_no,
                     "the frequency \"" + std::string(frequency) + "\" is not a whole number");
    }
    if (figure < 0) return located(name, line_no, "the frequency is below 0");
    const auto f = static_cast<std::uint64_t>(figure);
    // Compares with the room left instead of adding first, so the sum itself cannot overflow.
    if (f > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - out.total) {
      return located(name, line_no, "the frequencies add up to more than 2^63 - 1");
    }
    out.total += f;
    some_word |= f > 0;

    dictionary_lines::line entry;
    entry.begin = static_cast<std::uint32_t>(out.chars.size());
    entry.frequency = f;
    for (std::int32_t i = 0, n = static_cast<std::int32_t>(word.size()); i < n;) {
      UChar32 c;
      U8_NEXT(word.data(), i, n, c);
      out.chars.push_back(static_cast<std::uint32_t>(c));
    }
    // The length counts code points, not bytes: 词频 is 2 here, though it takes 6 bytes.
    const std::size_t length = out.chars.size() - entry.begin;
    if (length > model_format::kMaxWordLength) {
      return located(name, line_no,
                     "the word is " + std::to_string(length) +
                         " characters long; words of at most " +
                         std::to_string(model_format::kMaxWordLength) + " are taken");
    }
    // Passing this on each line keeps the next line's `begin` within 32 bits.
    if (out.chars.size() > std::numeric_limits<std::uint32_t>::max()) {
      return std::string(name) + ": more than 2^32 characters of words";
    }
    entry.length = static_cast<std::uint8_t>(length);
    if (!tag.empty()) {
      if (tag.size() > model_format::kMaxTagBytes) {
        return located(name, line_no,
                       "the tag \"" + std::string(tag) + "\" is longer than " +
                           std::to_string(model_format::kMaxTagBytes) + " bytes");
      }
      // Starting from zero fills the bytes a short tag leaves unused, so equal tags give equal
      // numbers. The number serves as a map key alone, so byte order does not matter.
      std::uint64_t packed = 0;
      std::memcpy(&packed, tag.data(), tag.size());
      auto [it, fresh] =
          tag_index.try_emplace(packed, static_cast<std::uint8_t>(out.tags.size() + 1));
      // Tag numbers count from 1 in order of first appearance, so tag number k is found at tags[k
      // - 1].
      if (fresh) {
        if (out.tags.size() == model_format::kMaxTags) {
          return located(name, line_no,
                         "more than " + std::to_string(model_format::kMaxTags) + " tags");
        }
        out.tags.emplace_back(tag);
      }
      entry.tag = it->second;
    }
    out.lines.push_back(entry);
  }
  // Words with frequency 0 are accepted, but not a list made up of them alone; an empty text ends
  // here too.
  if (!some_word) return std::string(name) + ": no word has a frequency above 0";
  return {};
}

}  // namespace cipin
