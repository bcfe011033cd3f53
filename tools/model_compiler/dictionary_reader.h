// dictionary_reader: reads a dictionary in the reference segmenter's format, a line
// "word frequency [tag]" each, by that segmenter's own rules, so that a dictionary it takes is
// taken here and means the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/huge_pages.h"

namespace cipin {

// A dictionary's lines, held flat.
struct dictionary_lines {
  struct line {
    std::uint64_t frequency = 0;
    std::uint32_t begin = 0;  // the word is chars[begin, begin + length)
    std::uint8_t length = 0;  // characters, 1..255
    std::uint8_t tag = 0;     // index + 1 into tags; 0: the line gave none
  };
  // The words' code points (which a compiler may overwrite with what it makes of them).
  big_vector<std::uint32_t> chars;
  big_vector<line> lines;         // in the order of the file
  std::vector<std::string> tags;  // each distinct tag once, in order of first use
  std::uint64_t total = 0;        // the sum of every line's frequency
};

// read_dictionary_lines: the lines of `text`, read from the file `name`, into `out`; "" or
// "NAME:LINE: what is wrong" (or "NAME: what is wrong" for the file as a whole).
// Rules, as the reference reads its dictionary: lines end at LF; a line is trimmed of ASCII
// whitespace and split at single spaces; the first field is the word and the second its
// frequency, a whole number as Python's int() reads one (surrounding whitespace, a sign, digits of
// any script, single underscores between digits); the third, when there is one, is the word's
// tag; later fields are ignored. A blank line, a line of one field, a line that is not UTF-8 and a
// frequency that is no whole number are errors, as they are there.
// Where the reference goes on and then fails or cuts wrongly, this refuses at once: a frequency
// below 0 (the reference takes its logarithm), frequencies that sum past 2^63 - 1, no line with
// a frequency above 0 (the reference divides by the sum), a word of more than 255 characters (a
// route step is a byte), a tag of more than 7 bytes (a tag fills 8 bytes of the model) and more
// than 255 distinct tags.
// A UTF-8 byte-order mark that starts the file is dropped; the reference keeps it as part of the
// first word, which no text can then match.
// Cost: O(size of text); memory about 24 bytes a line and 4 a character.
std::string read_dictionary_lines(std::string_view name, std::string_view text,
                                  dictionary_lines& out);

// python_whole_number: `field` as Python's int() reads a str, into `value`; false when it reads
// no whole number or one outside the range of int64.
bool python_whole_number(std::string_view field, std::int64_t& value);

}  // namespace cipin
