#include "text_io/stop_words.h"

#include "text_io/text_lines.h"

namespace cipin {
namespace {

void add_line(std::string_view line, word_set& words) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos || line[first] == '#') return;
  words.emplace(line.substr(first, line.find_last_not_of(" \t\r") + 1 - first));
}

}  // namespace

std::string add_stop_words(byte_source& source, word_set& words) {
  return for_each_line(
      source,
      [&words](std::string_view line, std::size_t) {
        add_line(line, words);
        return std::string();
      },
      "");
}

}  // namespace cipin
