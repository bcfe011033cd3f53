#include "segment/hmm.h"

#include <algorithm>

#include "segment/char_class.h"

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

void cut_by_hmm(const model& m, std::string_view run, std::vector<std::uint8_t>& scratch,
                token_sink sink) {
  const std::size_t n = run.size() / 3;
  // Bit y of back[t]: whether state y at t came from its second predecessor. Once the path is
  // known, back[t] holds the state at t instead.
  scratch.resize(n);
  std::uint8_t* back = scratch.data();

  double score[fmt::kStates];
  const double* emit = m.emissions(han_at(run.data()));
  for (int y = 0; y < fmt::kStates; ++y) score[y] = m.start(y) + emit[y];

  for (std::size_t t = 1; t < n; ++t) {
    emit = m.emissions(han_at(run.data() + 3 * t));
    double next[fmt::kStates];
    std::uint8_t choices = 0;
    for (int y = 0; y < fmt::kStates; ++y) {
      auto [p, q] = kPredecessors[y];
      // Summed left to right, exactly as the tables' probabilities were meant to combine.
      double via_p = score[p] + m.trans(p, y) + emit[y];
      double via_q = score[q] + m.trans(q, y) + emit[y];
      bool take_q = via_q >= via_p;
      next[y] = take_q ? via_q : via_p;
      choices |= static_cast<std::uint8_t>(take_q << y);
    }
    back[t] = choices;
    for (int y = 0; y < fmt::kStates; ++y) score[y] = next[y];
  }

  int state = score[fmt::kS] >= score[fmt::kE] ? fmt::kS : fmt::kE;
  for (std::size_t t = n; t-- > 0;) {
    int previous = t > 0 ? kPredecessors[state][(back[t] >> state) & 1] : 0;
    back[t] = static_cast<std::uint8_t>(state);
    state = previous;
  }
  std::size_t word_start = 0;
  for (std::size_t t = 0; t < n; ++t) {
    if (back[t] == fmt::kE || back[t] == fmt::kS) {
      sink(run.substr(3 * word_start, 3 * (t + 1 - word_start)));
      word_start = t + 1;
    }
  }
  if (word_start < n) sink(run.substr(3 * word_start));
}

double one_word_margin(const model& m, std::string_view run) {
  const std::size_t n = run.size() / 3;
  const double* emit = m.emissions(han_at(run.data()));
  double best[fmt::kStates];
  for (int y = 0; y < fmt::kStates; ++y) best[y] = m.start(y) + emit[y];
  double whole = best[fmt::kB];
  for (std::size_t t = 1; t < n; ++t) {
    emit = m.emissions(han_at(run.data() + 3 * t));
    const int state = t + 1 < n ? fmt::kM : fmt::kE;
    whole += m.trans(t > 1 ? fmt::kM : fmt::kB, state) + emit[state];
    double next[fmt::kStates];
    for (int y = 0; y < fmt::kStates; ++y) {
      const auto [p, q] = kPredecessors[y];
      next[y] = std::max(best[p] + m.trans(p, y), best[q] + m.trans(q, y)) + emit[y];
    }
    for (int y = 0; y < fmt::kStates; ++y) best[y] = next[y];
  }
  // The whole labelling is one of those the best is taken over: a difference above 0 is
  // rounding only.
  return std::min(0.0, whole - std::max(best[fmt::kE], best[fmt::kS]));
}

}  // namespace cipin
