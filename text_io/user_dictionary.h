// user_dictionary: a user's dictionary file read into user_words, as the reference segmenter's
// load_userdict reads it.
#pragma once

#include <string>
#include <vector>

#include "segment/script_converter.h"
#include "segment/user_words.h"
#include "text_io/text_input.h"

namespace cipin {

// add_dictionary_file: adds the entries of the dictionary text from `source`, called `name` in
// reports, to `words`, in order. One entry a line (lines end at LF), "word [frequency] [tag]":
// the line without the ASCII whitespace around it and without byte-order marks at its start is
// split as the pattern ^(.+?)( [0-9]+)?( [a-z]+)?$ splits it; blank lines are skipped. An
// entry whose word holds a character that is never part of a block (segmenter.h, rule 1), a
// space for one, can never be cut out: it is added all the same (its frequency joins the total)
// and "NAME:LINE: WORD can never be cut out: it holds a character that is never part of a word"
// is appended to `warnings`. Returns "" or the first error, "NAME:LINE: " and what is wrong:
// "invalid UTF-8 at byte N" (N from the file's start), "the frequency F is past what a 64-bit
// count holds", or the source's reason ("NAME: REASON"); the entries before it stay added.
// With `also.words`, each entry is added there too, its word as `also.converter` converts it,
// for cutting text in that script. Memory: one line at a time. Throws std::bad_alloc.
struct converted_words {
  const script_converter* converter = nullptr;
  user_words* words = nullptr;
};
std::string add_dictionary_file(byte_source& source, const std::string& name, user_words& words,
                                std::vector<std::string>& warnings, converted_words also = {});

}  // namespace cipin
