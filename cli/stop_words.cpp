/*
 * Reads a stop list as UTF-8 in pieces of 64 KiB and adds a word for each line. A line split
 * between pieces is gathered in a carry-over string, while a line whole within a piece is added
 * straight from it.
 */
#include "cli/stop_words.h"

namespace cipin {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void add_line(std::string_view line, word_set& words) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  // Blank lines and those whose first visible character is # give no word; the trim also takes the
  // CR of a CRLF ending.
  if (first == std::string_view::npos || line[first] == '#') return;
  words.emplace(line.substr(first, line.find_last_not_of(" \t\r") + 1 - first));
}

}  // namespace

std::string add_stop_words(byte_source& source, word_set& words) {
  text_input input(source, "UTF-8", std::size_t{64} << 10);
  std::string piece;
  std::string line;  // the part of a line that a piece ended in
  bool at_start = true;
  text_input::status status;
  while ((status = input.next(piece)) == text_input::status::piece) {
    std::string_view rest = piece;
    if (at_start && rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
    at_start = false;
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;) {
      if (line.empty()) {
        add_line(rest.substr(0, end), words);
      } else {
        line.append(rest.substr(0, end));
        add_line(line, words);
        line.clear();
      }
      rest.remove_prefix(end + 1);
    }
    line.append(rest);
  }
  // Words added before the fault stay in the set.
  if (status == text_input::status::fault) return input.fault();
  // The last line may end without a line feed.
  add_line(line, words);
  return {};
}

}  // namespace cipin
