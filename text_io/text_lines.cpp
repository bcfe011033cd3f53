#include "text_io/text_lines.h"

namespace cipin {

std::string for_each_line(byte_source& source,
                          const std::function<std::string(std::string_view, std::size_t)>& take,
                          const std::string& fault_prefix) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  text_input input(source, "UTF-8", std::size_t{64} << 10);
  std::string piece;
  std::string line;  // the part of a line that a piece ended in
  std::size_t number = 1;
  bool at_start = true;
  text_input::status status;
  while ((status = input.next(piece)) == text_input::status::piece) {
    std::string_view rest = piece;
    if (at_start && rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
    at_start = false;
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;) {
      std::string stop;
      if (line.empty()) {
        stop = take(rest.substr(0, end), number);
      } else {
        line.append(rest.substr(0, end));
        stop = take(line, number);
        line.clear();
      }
      if (!stop.empty()) return stop;
      ++number;
      rest.remove_prefix(end + 1);
    }
    line.append(rest);
  }
  if (status == text_input::status::fault) return fault_prefix + input.fault();
  return take(line, number);
}

}  // namespace cipin
