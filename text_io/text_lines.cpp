/*
 * Joins text_input, which hands over the text in pieces, to line_splitter, which cuts the pieces
 * into lines; a non-empty string from the callback comes back through feed or finish and ends the
 * reading.
 */
#include "text_io/text_lines.h"

#include "text_io/line_splitter.h"

namespace cipin {

std::string for_each_line(byte_source& source,
                          const std::function<std::string(std::string_view, std::size_t)>& take,
                          const std::string& fault_prefix) {
  text_input input(source, "UTF-8", std::size_t{64} << 10, encoding_advice::save_as_utf8);
  line_splitter lines(line_ends::any);
  const auto each = [&take](std::string_view line, std::size_t number, std::size_t) {
    return take(line, number);
  };
  std::string piece;
  text_input::status status;
  while ((status = input.next(piece)) == text_input::status::piece) {
    if (std::string stop = lines.feed(piece, each); !stop.empty()) return stop;
  }
  if (status == text_input::status::fault) return fault_prefix + input.fault();
  // Reached only at the text's end, since a fault returns above.
  return lines.finish(each);
}

}  // namespace cipin
