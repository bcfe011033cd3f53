// model_builder: compiles the dictionary and the HMM tables into the bytes of a model (model.h).
// Used by the build-time model compiler and by tests that pin a rule on a hand-made dictionary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/huge_pages.h"
#include "model/model.h"

namespace cipin {

struct model_source {
  std::string_view name;  // used in error messages, e.g. the file's path
  std::string_view text;  // the file's content
};

struct model_sources {
  model_source dict;        // UTF-8 lines "word figure [tag]", separated by single spaces
  model_source prob_start;  // P = {state: log-probability}
  model_source prob_trans;  // P = {state: {state: log-probability}}
  model_source prob_emit;   // P = {state: {character: log-probability}}
  // The tagging HMM, all four or none (empty names): states are (letter, tag) tuples.
  model_source pos_start = {};       // P = {state: log-probability}
  model_source pos_trans = {};       // P = {state: {state: log-probability}}
  model_source pos_emit = {};        // P = {state: {character: log-probability}}
  model_source char_state_tab = {};  // P = {character: (state, ...)}
  model_source idf = {};             // lines "word idf" (idf_line.h); none when the name is empty
  // Where the data came from, recorded in the model (model::source); at most 255 bytes.
  std::string_view provenance = {};
};

// Models are large and written once: their pages are asked for 2 MiB at a time.
using model_bytes = big_vector<std::byte>;

struct compiled_model {
  model_bytes bytes;  // a model for model::view; empty on error
  std::string error;  // empty on success, else "NAME:LINE: what is wrong"
};

// compile_model: the model of `sources`.
// Dictionary: read as dictionary_reader.h says. A word listed twice keeps its last frequency
// (and the tag of its last line with one), while T (the total every weight is taken against) sums
// the frequencies of all lines. Words of frequency 0 are kept as prefixes only.
// Tables: states are B, E, M, S; start must name all four, trans every allowed pair (B->E, B->M,
// E->B, E->S, M->E, M->M, S->B, S->S); emission keys are single characters, and only those of
// the Han range labelled by the HMM are kept.
// Tagging: a word's tag is the one its last line with a tag gave. Tags and tagging states name
// at most 255 tags of 1 to 7 bytes; the states' letters are B, E, M and S; at most 256 states.
// Keyword table: a line that is not "word idf" is an error; a word listed twice keeps its last
// value, and the median is taken over the words' values.
// The bytes written are checked with model::verify before they are returned.
// Errors in the sources are values (`error`); only memory running out throws (std::bad_alloc).
// Cost: O(total size of the sources) plus sorting the words.
compiled_model compile_model(const model_sources& sources);

// compile_dictionary: the model of the dictionary `dict` (as compile_model reads one) with the
// HMM, tagging and keyword tables of `base`, recording `provenance` (at most 255 bytes): a main
// dictionary of the user's own in place of the one `base` was compiled from. Errors as
// compile_model's, the bytes checked alike.
// Cost: O(size of dict) plus sorting its words, and about the size of `base` to copy; the
// reference's dictionary of 349,046 lines takes well under 0.2 s.
compiled_model compile_dictionary(const model& base, const model_source& dict,
                                  std::string_view provenance);

// kDictionaryCompilerVersion: changes whenever compile_dictionary would write other bytes for the
// same dictionary and base, so that a kept model of an older one is never used.
inline constexpr std::string_view kDictionaryCompilerVersion = "1";

}  // namespace cipin
