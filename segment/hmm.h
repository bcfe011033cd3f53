// hmm: cuts a run of Han characters that the dictionary does not cover into words, by Viterbi
// labelling with the four states B (begins a word), M (middle), E (ends a word), S (single).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "segment/sink.h"

namespace cipin {

// cut_by_hmm: calls `sink` with every word of the most probable labelling of `run`, in order, as
// views into `run`. `run` must be non-empty UTF-8 holding only Han characters (is_han), which
// are three bytes each. Ties between predecessors go to the state whose letter is later in the
// alphabet; the last state is E or S, S on a tie.
// `scratch` is reused between calls. Cost: O(characters) time and 1 byte of scratch a character;
// throws std::bad_alloc when the scratch cannot grow.
void cut_by_hmm(const model& m, std::string_view run, std::vector<std::uint8_t>& scratch,
                token_sink sink);

// one_word_margin: ln P(`run` labelled as one word: B, M…, E) − ln P(its most probable
// labelling, the one cut_by_hmm cuts by), so at most 0, and 0 when the HMM itself would keep
// `run` whole. A character the tables give no chance (−3.14e100) in the state one word needs
// makes it about −3.14e100. `run` as for cut_by_hmm, of two characters or more.
// O(characters), no allocation.
double one_word_margin(const model& m, std::string_view run);

}  // namespace cipin
