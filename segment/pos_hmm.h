// pos_hmm: cuts a run of Han characters that the dictionary does not cover into words and tags
// each, by Viterbi labelling with the tagging HMM's states (a letter B, M, E or S and a tag).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "segment/sink.h"

namespace cipin {

// Scratch of the labelling, reused between calls.
struct pos_hmm_scratch {
  std::vector<std::uint8_t> back;  // a row of 256 predecessors a character, for one stretch
  std::vector<std::array<double, 256>> saved_scores;  // at the end of each stretch but the last
  std::vector<std::array<std::uint64_t, 4>> saved_states;
  std::vector<std::uint8_t> path;  // the state of each character
  // Worked out from the model's transitions on the first call with it: its states, those some
  // state may follow, and by state the states that may follow it and those it may follow. Kept
  // by the model's serial: a call with another model works them out again.
  std::uint64_t prepared_for = 0;
  std::array<std::uint64_t, 4> all{};
  std::array<std::uint64_t, 4> live{};
  std::vector<std::array<std::uint64_t, 4>> after;
  std::vector<std::array<std::uint64_t, 4>> before;
  std::vector<std::uint8_t> rank;  // [to * 256 + from]: the transition's place in to's run
};

// cut_by_pos_hmm: calls `sink` with every word of the most probable labelling of `run` and the
// tag of its last state, in order, as views into `run`. `run` must be non-empty UTF-8 holding
// only Han characters (is_han); `m` must have the tagging tables (pos_state_count() > 0).
// The labelling is the reference tagger's: the first character may take the states its table
// allows (any, when it has none); each later one those it allows among the states the
// character before may be followed by (all of those when that leaves none); a state's score is
// the best over the states before of score + transition + emission, summed in that order, a
// missing emission counting -3.14e100; ties go to the later state, also for the last state,
// which may be any. Words: B starts one, E ends it, S is one alone, M goes on; what is left
// after the last E or S is one word with the tag of its first character. (Should no state
// before have a way on, which the shipped tables never allow, the labelling starts afresh.)
// Cost: O(characters × states × their predecessors), at most 256 × 256 a character; scratch
// 2 KiB a thousand characters plus 256 KiB at most, and 1 byte a character; throws
// std::bad_alloc when it cannot grow.
void cut_by_pos_hmm(const model& m, std::string_view run, pos_hmm_scratch& scratch,
                    tagged_sink sink);

}  // namespace cipin
