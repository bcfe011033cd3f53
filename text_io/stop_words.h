// stop_words: the words a count leaves out, read from files a person writes by hand.
#pragma once

#include <string>

#include "count/word_set.h"
#include "text_io/text_input.h"

namespace cipin {

// add_stop_words: adds the words of the stop-word text from `source` to `words`: one word a line;
// blank lines and lines that start with # are skipped, and ASCII whitespace around a word
// (is_ascii_space) is not part of it; lines end as for_each_line ends them. The text is UTF-8 (a
// byte-order mark at its start is not part of the first word) or UTF-16 or UTF-32 with a byte-order
// mark. Returns "" or what is wrong, as text_input::fault() says it ("invalid UTF-8 at byte 6");
// the words before a fault have been added. Memory: the words, and a chunk of the text. Throws
// std::bad_alloc.
std::string add_stop_words(byte_source& source, word_set& words);

}  // namespace cipin
