// hmm: cuts a run of Han characters that the dictionary does not cover into words, by Viterbi
// labelling with the four states B (begins a word), M (middle), E (ends a word), S (single).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "counting/model.h"

namespace cipin {

// cut_by_hmm: appends to `ends` the end (exclusive character index into `run`) of every word of
// the most probable labelling of `run`, in order; the last end is run.size().
// `run` must be non-empty and hold only Han characters (is_han). Ties between predecessors go to
// the state whose letter is later in the alphabet; the last state is E or S, S on a tie.
// `scratch` is reused between calls. Cost: O(run.size()) time and 4 bytes of scratch a character.
void cut_by_hmm(const model& m, std::span<const char32_t> run, std::vector<std::uint8_t>& scratch,
                std::vector<std::uint32_t>& ends);

}  // namespace cipin
