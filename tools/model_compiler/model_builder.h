// model_builder: compiles the dictionary and the HMM tables into the bytes of a model (model.h).
// Used by the build-time model compiler and by tests that pin a rule on a hand-made dictionary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

struct compiled_model {
  std::vector<std::byte> bytes;  // a model for model::view; empty on error
  std::string error;             // empty on success, else "NAME:LINE: what is wrong"
};

// compile_model: the model of `sources`.
// Dictionary: a word listed twice keeps its last figure, while T (the total every weight is taken
// against) sums the figures of all lines. Words with figure 0 are kept as prefixes only. A line
// that is not "word figure" or "word figure tag" (blank lines included), a word that is not valid
// UTF-8, a figure that is not a whole decimal number and a word of more than 255 characters are
// errors.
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

}  // namespace cipin
