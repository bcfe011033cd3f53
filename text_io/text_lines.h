// text_lines: a text that a person writes by hand (stop words, merge tables) read a line at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "text_io/text_input.h"

namespace cipin {

// for_each_line: reads the text from `source` as text_input reads UTF-8 (UTF-16 and UTF-32 with a
// byte-order mark too), a chunk at a time, and calls `take(line, number)` for each line, numbered
// from 1, without its line end (LF, CRLF or a CR alone) and without UTF-8 byte-order marks at its
// start (line_splitter.h). Returns the first non-empty string `take` returns (no more lines are
// read then), or `fault_prefix` followed by the text's fault (text_input::fault), or "". Memory: a
// chunk and the longest line. Throws std::bad_alloc.
std::string for_each_line(byte_source& source,
                          const std::function<std::string(std::string_view, std::size_t)>& take,
                          const std::string& fault_prefix);

}  // namespace cipin
