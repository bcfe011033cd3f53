// merge_file: a merge table (count/merge_table.h) read from a file a person writes by hand.
#pragma once

#include <string>

#include "count/merge_table.h"
#include "text_io/text_input.h"

namespace cipin {

// add_merge_file: adds the groups of the merge text from `source`, called `name` in reports, to
// `table`: one group a line, "canonical alias alias ...", words set apart by spaces, tabs or
// ideographic spaces (U+3000); "#" starts a comment that runs to the line's end; blank lines are
// skipped. The text is read as stop-word files are (text_lines.h). Returns "" or the first
// error, "NAME:LINE: WORD is also in the group of NAME:LINE" or "NAME: " and what text_input
// reports; the groups before an error stay. Memory: a chunk and the longest line. Throws
// std::bad_alloc.
std::string add_merge_file(byte_source& source, const std::string& name, merge_table& table);

}  // namespace cipin
