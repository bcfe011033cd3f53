#include "counting/hmm.h"

namespace cipin {
namespace {

namespace fmt = model_format;

// The states each state may follow, in alphabetical order so the later one wins a tie.
constexpr int kPredecessors[fmt::kStates][2] = {
    /* B */ {fmt::kE, fmt::kS},
    /* E */ {fmt::kB, fmt::kM},
    /* M */ {fmt::kB, fmt::kM},
    /* S */ {fmt::kE, fmt::kS},
};

}  // namespace

void cut_by_hmm(const model& m, std::span<const char32_t> run, std::vector<std::uint8_t>& scratch,
                std::vector<std::uint32_t>& ends) {
  const std::size_t n = run.size();
  scratch.resize(n * fmt::kStates);
  std::uint8_t* back = scratch.data();

  double score[fmt::kStates];
  const double* emit = m.emissions(run[0]);
  for (int y = 0; y < fmt::kStates; ++y) score[y] = m.start(y) + emit[y];

  for (std::size_t t = 1; t < n; ++t) {
    emit = m.emissions(run[t]);
    double next[fmt::kStates];
    for (int y = 0; y < fmt::kStates; ++y) {
      auto [p, q] = kPredecessors[y];
      // Summed left to right, exactly as the tables' probabilities were meant to combine.
      double via_p = score[p] + m.trans(p, y) + emit[y];
      double via_q = score[q] + m.trans(q, y) + emit[y];
      bool take_q = via_q >= via_p;
      next[y] = take_q ? via_q : via_p;
      back[t * fmt::kStates + y] = static_cast<std::uint8_t>(take_q ? q : p);
    }
    for (int y = 0; y < fmt::kStates; ++y) score[y] = next[y];
  }

  // Walk the labels back into scratch[t * kStates], then read the words off front to back.
  int state = score[fmt::kS] >= score[fmt::kE] ? fmt::kS : fmt::kE;
  for (std::size_t t = n; t-- > 0;) {
    int previous = t > 0 ? back[t * fmt::kStates + state] : 0;
    back[t * fmt::kStates] = static_cast<std::uint8_t>(state);
    state = previous;
  }
  std::size_t last_end = 0;
  for (std::size_t t = 0; t < n; ++t) {
    int label = back[t * fmt::kStates];
    if (label == fmt::kE || label == fmt::kS) {
      ends.push_back(static_cast<std::uint32_t>(t + 1));
      last_end = t + 1;
    }
  }
  if (last_end < n) ends.push_back(static_cast<std::uint32_t>(n));
}

}  // namespace cipin
