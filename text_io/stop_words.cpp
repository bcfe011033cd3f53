/*
 * Adds each trimmed line that is not blank or a comment to the set as one word, inner spaces
 * included.
 */
#include "text_io/stop_words.h"

#include "model/plain_text.h"
#include "text_io/text_lines.h"

namespace cipin {
namespace {

void add_line(std::string_view line, word_set& words) {
  line = trim_ascii_space(line);
  // Tested after trimming, so an indented # line is skipped too, while "c#" is kept.
  if (line.empty() || line.front() == '#') return;
  words.emplace(line);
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
