// kept_phrase_file: a file of phrases to keep whole (kept_phrases.h) read into a kept_phrases.
#pragma once

#include <string>

#include "segment/kept_phrases.h"
#include "segment/script_converter.h"
#include "text_io/text_input.h"

namespace cipin {

// add_kept_phrase_file: adds the phrases of the text from `source`, called `name` in reports, to
// `kept`: one a line (lines end at LF, CRLF or CR; a byte-order mark is dropped), the phrase
// being the line without the blanks at its ends, any characters inside kept; a tab after it
// starts its tag (the rest of the line, without blanks at its ends). Blank lines are skipped.
// With `converter`, each phrase is added to `converted` too, both as written and as converted,
// for cutting converted text. Returns "" or "NAME: " and the text's fault (invalid UTF-8 at byte
// N); the phrases before it stay added. Memory: a chunk and the longest line. Throws
// std::bad_alloc.
std::string add_kept_phrase_file(byte_source& source, const std::string& name, kept_phrases& kept,
                                 const script_converter* converter = nullptr,
                                 kept_phrases* converted = nullptr);

}  // namespace cipin
