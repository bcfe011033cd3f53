// diagnostic_lines: the three lines a press writes about its ranking, shared by the window and
// cipin-cli so both write exactly the same text.
//
//   line 1, the ranking:  [('这里', 2), ('输入', 1)]      (an empty ranking: [])
//   line 2, the words:    ['这里', '输入']
//   line 3, the counts:   ['2', '1']
//
// Every line ends with "\n" and never holds another line break: inside the quotes a single
// quote, a backslash and every character that is not printable (controls, format characters,
// separators other than the ASCII space, surrogates, private-use and unassigned code points)
// are written as \' \\ \n \t \r or \xNN, \uNNNN, \UNNNNNNNN, so a line reads back unambiguously.
#pragma once

#include <string>
#include <string_view>

#include "counting/word_tally.h"

namespace cipin {

std::string ranking_line(const ranking& top_10);
std::string words_line(const ranking& top_10);
std::string counts_line(const ranking& top_10);

// diagnostic_lines: the three lines above, in order.
std::string diagnostic_lines(const ranking& top_10);

// append_quoted: appends `utf8` between single quotes with the escapes above.
void append_quoted(std::string& out, std::string_view utf8);

}  // namespace cipin
