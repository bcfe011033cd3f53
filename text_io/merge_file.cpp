/*
 * Splits each line of a merge text into views of its words and hands them to the table as one
 * group labelled with name and line number.
 */
#include "text_io/merge_file.h"

#include <vector>

#include "model/plain_text.h"
#include "text_io/text_lines.h"

namespace cipin {
namespace {

// The next word of `line` from `at` on, moving `at` past it; empty at the line's end.
std::string_view next_word(std::string_view line, std::size_t& at) {
  const auto is_space = [&](std::size_t i, std::size_t& length) {
    if (is_ascii_space(line[i])) {
      length = 1;
      return true;
    }
    if (line.substr(i).starts_with(kIdeographicSpace)) {
      length = kIdeographicSpace.size();
      return true;
    }
    return false;
  };
  std::size_t length = 0;
  while (at < line.size() && is_space(at, length)) at += length;
  // Stepping by bytes is sound in UTF-8: U+3000 begins with a lead byte, so it cannot match inside
  // another character.
  const std::size_t start = at;
  while (at < line.size() && !is_space(at, length)) ++at;
  return line.substr(start, at - start);
}

}  // namespace

std::string add_merge_file(byte_source& source, const std::string& name, merge_table& table) {
  std::vector<std::string_view> words;
  return for_each_line(
      source,
      [&](std::string_view line, std::size_t number) {
        // With no "#", find gives npos and the line stays whole; "a b#c" leaves a and b.
        line = line.substr(0, line.find('#'));
        words.clear();
        std::size_t at = 0;
        for (std::string_view w = next_word(line, at); !w.empty(); w = next_word(line, at))
          words.push_back(w);
        // Blank lines get here too, with no words.
        return table.add_group(words, name + ":" + std::to_string(number));
      },
      name + ": ");
}

}  // namespace cipin
