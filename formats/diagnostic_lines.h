// diagnostic_lines: the three lines a press writes about its ranking, shared by the window and
// cipin-cli so both write exactly the same text.
//
//   line 1, the ranking:  [('这里', 2), ('输入', 1)]      (an empty ranking: [])
//   line 2, the words:    ['这里', '输入']
//   line 3, the counts:   ['2', '1']
//
// Every line ends with "\n" and never holds another line break. Inside the quotes, a single
// quote and a backslash are written \' and \\; line feed, tab and carriage return \n, \t, \r;
// every other character that is not printable (controls, format characters, separators other
// than the ASCII space, private-use and unassigned code points) as \xNN below U+0100, \uNNNN in
// the rest of the BMP and \UNNNNNNNN above it; and each byte that is not part of well-formed
// UTF-8 as \xNN of that byte. So no raw control or ill-formed byte reaches a line, and a line
// of well-formed text reads back exactly; but \x80..\xff stands both for such a byte and for
// the unprintable code point of that number (U+0080..U+009F, U+00AD), so a line with either
// cannot be told apart from the other.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "count/ranking.h"

namespace cipin {

std::string ranking_line(const ranking& top_10);
std::string words_line(const ranking& top_10);
std::string counts_line(const ranking& top_10);

// quoted_line: `items` as lines 2 and 3 write them: each quoted (append_quoted), in square
// brackets, separated by a comma and a blank. words_line is quoted_line of the words, counts_line
// quoted_line of the counts in decimal.
std::string quoted_line(const std::vector<std::string>& items);

// diagnostic_lines: the three lines above, in order.
std::string diagnostic_lines(const ranking& top_10);

// append_quoted: appends `utf8` between single quotes with the escapes above.
// All of these throw std::bad_alloc when the text cannot grow; they have no other error.
void append_quoted(std::string& out, std::string_view utf8);

}  // namespace cipin
