#include "segment/pos_hmm.h"

#include <bit>
#include <limits>

#include "segment/char_class.h"

namespace cipin {
namespace {

namespace fmt = model_format;

using state_bits = std::array<std::uint64_t, 4>;
using scores = std::array<double, 256>;

// Characters labelled between saved scores: the back pointers of one stretch are 256 KiB,
// and a run of any length needs only those and its saved scores.
constexpr std::size_t kStretch = 1024;

void set(state_bits& bits, std::uint32_t s) { bits[s / 64] |= std::uint64_t{1} << (s % 64); }
bool none(const state_bits& bits) { return (bits[0] | bits[1] | bits[2] | bits[3]) == 0; }

template <class F>
void for_each_state(const state_bits& bits, F f) {
  for (std::uint32_t w = 0; w < 4; ++w) {
    for (std::uint64_t b = bits[w]; b != 0; b &= b - 1) {
      f(64 * w + static_cast<std::uint32_t>(std::countr_zero(b)));
    }
  }
}

// The labelling's steps over one model, with the state sets it needs precomputed.
class labeller {
 public:
  labeller(const model& m, pos_hmm_scratch& scratch)
      : m_(m),
        all_(scratch.all),
        live_(scratch.live),
        after_(scratch.after),
        before_(scratch.before),
        rank_(scratch.rank) {
    if (scratch.prepared_for == m.serial()) return;
    all_ = live_ = state_bits{};
    const std::uint32_t n = m.pos_state_count();
    after_.assign(n, state_bits{});
    before_.assign(n, state_bits{});
    rank_.assign(std::size_t{n} * 256, 0);
    for (std::uint32_t y = 0; y < n; ++y) {
      set(all_, y);
      for (std::uint32_t i = m.pos_trans_begin(y); i < m.pos_trans_begin(y + 1); ++i) {
        const std::uint32_t from = m.pos_trans_from()[i];
        set(after_[from], y);
        set(before_[y], from);
        set(live_, from);
        rank_[std::size_t{y} * 256 + from] = static_cast<std::uint8_t>(i - m.pos_trans_begin(y));
      }
    }
    scratch.prepared_for = m.serial();
  }

  // The first character: its allowed states, scored from the start.
  void first(char32_t c, scores& score, state_bits& states) {
    states = allowed(c);
    emissions(c, states);
    for_each_state(states, [&](std::uint32_t y) { score[y] = m_.pos_start(y) + emission_[y]; });
  }

  // A later character: `score` and `states` move from the character before to this one, with
  // each state's predecessor in `back` (256 entries).
  void next(char32_t c, scores& score, state_bits& states, std::uint8_t* back) {
    state_bits before;
    for (int w = 0; w < 4; ++w) before[w] = states[w] & live_[w];
    state_bits expected{};
    for_each_state(before, [&](std::uint32_t s) {
      for (int w = 0; w < 4; ++w) expected[w] |= after_[s][w];
    });
    state_bits now = allowed(c);
    for (int w = 0; w < 4; ++w) now[w] &= expected[w];
    if (none(now)) now = expected;
    const bool afresh = none(now);
    if (afresh) now = all_;
    emissions(c, now);
    scores out;
    if (afresh) {
      // As if the run had ended at the character before.
      const std::uint8_t best = last(score, states);
      for_each_state(now, [&](std::uint32_t y) {
        out[y] = m_.pos_start(y) + emission_[y];
        back[y] = best;
      });
    } else {
      const double* prob = m_.pos_trans_prob();
      for_each_state(now, [&](std::uint32_t y) {
        double best = -std::numeric_limits<double>::infinity();
        std::uint8_t arg = 0;
        bool found = false;
        // The states before that may lead to y, in order.
        const state_bits& preds = before_[y];
        const double* into = prob + m_.pos_trans_begin(y);
        const std::uint8_t* place = rank_.data() + std::size_t{y} * 256;
        for (std::uint32_t w = 0; w < 4; ++w) {
          for (std::uint64_t b = preds[w] & before[w]; b != 0; b &= b - 1) {
            const std::uint32_t s = 64 * w + static_cast<std::uint32_t>(std::countr_zero(b));
            const double candidate = score[s] + into[place[s]] + emission_[y];
            if (!found || candidate >= best) {
              best = candidate;
              arg = static_cast<std::uint8_t>(s);
              found = true;
            }
          }
        }
        out[y] = best;
        back[y] = arg;
      });
    }
    for_each_state(now, [&](std::uint32_t y) { score[y] = out[y]; });
    states = now;
  }

  // The best last state.
  static std::uint8_t last(const scores& score, const state_bits& states) {
    std::uint8_t best = 0;
    bool found = false;
    for_each_state(states, [&](std::uint32_t s) {
      if (!found || score[s] >= score[best]) {
        best = static_cast<std::uint8_t>(s);
        found = true;
      }
    });
    return best;
  }

 private:
  // The states `c`'s table allows, or all when it has none.
  state_bits allowed(char32_t c) const {
    state_bits bits{};
    const std::uint16_t* state = m_.pos_emit_state();
    for (std::uint32_t i = m_.pos_emit_begin(c), e = m_.pos_emit_begin(c + 1); i < e; ++i) {
      if (state[i] & fmt::kAllowedBit) set(bits, state[i] & 0xFFu);
    }
    return none(bits) ? all_ : bits;
  }

  // Fills emission_ for `states`: the table's value, or the missing one.
  void emissions(char32_t c, const state_bits& states) {
    for_each_state(states, [&](std::uint32_t y) { emission_[y] = fmt::kMissingLogProb; });
    const std::uint16_t* state = m_.pos_emit_state();
    const double* prob = m_.pos_emit_prob();
    for (std::uint32_t i = m_.pos_emit_begin(c), e = m_.pos_emit_begin(c + 1); i < e; ++i) {
      emission_[state[i] & 0xFF] = prob[i];
    }
  }

  const model& m_;
  state_bits& all_;
  state_bits& live_;                 // states that some state may follow
  std::vector<state_bits>& after_;   // by state, those that may follow it
  std::vector<state_bits>& before_;  // by state, those it may follow
  std::vector<std::uint8_t>& rank_;
  scores emission_;
};

}  // namespace

void cut_by_pos_hmm(const model& m, std::string_view run, pos_hmm_scratch& scratch,
                    tagged_sink sink) {
  const std::size_t n = run.size() / 3;
  labeller label(m, scratch);
  auto han = [&](std::size_t t) { return han_at(run.data() + 3 * t); };
  scratch.path.resize(n);
  std::uint8_t* path = scratch.path.data();
  scores score;
  state_bits states;

  // Forward once, keeping the scores at the end of every stretch; then, from the last stretch
  // to the first, label each again from its saved scores with its back pointers, and follow
  // them. A run of one stretch keeps its back pointers from the first pass.
  const std::size_t stretches = (n + kStretch - 1) / kStretch;
  scratch.back.resize(std::min(n, kStretch) * 256);
  scratch.saved_scores.resize(stretches - 1);
  scratch.saved_states.resize(stretches - 1);
  std::uint8_t* back = scratch.back.data();
  label.first(han(0), score, states);
  for (std::size_t t = 1; t < n; ++t) {
    if (t % kStretch == 0) {
      scratch.saved_scores[t / kStretch - 1] = score;
      scratch.saved_states[t / kStretch - 1] = states;
    }
    label.next(han(t), score, states, back + (t % kStretch) * 256);
  }
  path[n - 1] = labeller::last(score, states);
  for (std::size_t s = stretches; s-- > 0;) {
    const std::size_t begin = s * kStretch, end = std::min(n, begin + kStretch);
    if (stretches > 1) {
      if (s == 0) {
        label.first(han(0), score, states);
      } else {
        score = scratch.saved_scores[s - 1];
        states = scratch.saved_states[s - 1];
      }
      for (std::size_t t = std::max<std::size_t>(begin, 1); t < end; ++t) {
        label.next(han(t), score, states, back + (t - begin) * 256);
      }
    }
    for (std::size_t t = end - 1; t > begin; --t) {
      path[t - 1] = back[(t - begin) * 256 + path[t]];
    }
    if (begin > 0) path[begin - 1] = back[path[begin]];
  }

  auto tag = [&](std::size_t t) { return m.tag_name(m.pos_state(path[t]).tag); };
  std::size_t word_start = 0, next = 0;
  for (std::size_t t = 0; t < n; ++t) {
    switch (m.pos_state(path[t]).letter) {
      case fmt::kB:
        word_start = t;
        break;
      case fmt::kE:
        // A word never reaches back before one already given (only a fresh start could ask it).
        word_start = std::max(word_start, next);
        sink(run.substr(3 * word_start, 3 * (t + 1 - word_start)), tag(t));
        next = t + 1;
        break;
      case fmt::kS:
        sink(run.substr(3 * t, 3), tag(t));
        next = t + 1;
        break;
      default:
        break;
    }
  }
  if (next < n) sink(run.substr(3 * next), tag(next));
}

}  // namespace cipin
