// The HMM's margin for reading a run as one word, against every labelling tried one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/model.h"
#include "segment/char_class.h"
#include "segment/hmm.h"

namespace cipin::testing {
namespace {

namespace fmt = model_format;

// The log-probability of `states` for `run`; a step the tables leave out (M after S, for one)
// costs about 3.14e100.
double labelling_score(const model& m, const std::string& run, const std::vector<int>& states) {
  double score = m.start(states[0]) + m.emissions(han_at(run.data()))[states[0]];
  for (std::size_t t = 1; t < states.size(); ++t) {
    score += m.trans(states[t - 1], states[t]) + m.emissions(han_at(run.data() + 3 * t))[states[t]];
  }
  return score;
}

double brute_force_margin(const model& m, const std::string& run) {
  const std::size_t n = run.size() / 3;
  std::vector<int> whole(n, fmt::kM);
  whole.front() = fmt::kB;
  whole.back() = fmt::kE;
  double best = -INFINITY;
  std::vector<int> states(n);
  for (std::size_t code = 0; code < (std::size_t{1} << (2 * n)); ++code) {
    for (std::size_t t = 0; t < n; ++t) states[t] = static_cast<int>(code >> (2 * t) & 3);
    if (states.back() != fmt::kE && states.back() != fmt::kS) continue;
    best = std::max(best, labelling_score(m, run, states));
  }
  return labelling_score(m, run, whole) - best;
}

TEST(one_word_margin, IsTheWholeLabellingAgainstTheBestOfAll) {
  const model& m = model::builtin();
  // Words, names, phrases of function characters, and strings of rare characters.
  const char* runs[] = {"象征",       "沉重",           "你可以", "使用了", "的文件",
                        "套接字",     "巫妖",           "狮鹫",   "也会",   "寒蝉退士",
                        "可执行文件", "中华人民共和国", "龘靐齉", "丶丿乀", "一二"};
  for (const std::string run : runs) {
    SCOPED_TRACE(run);
    const double got = one_word_margin(m, run);
    const double want = std::min(0.0, brute_force_margin(m, run));
    EXPECT_LE(got, 0.0);
    EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, std::abs(want)));
    // The HMM's own cut keeps the run whole exactly when reading it whole is its best.
    std::vector<std::uint8_t> scratch;
    std::vector<std::string> cut;
    cut_by_hmm(m, run, scratch, [&](std::string_view w) { cut.emplace_back(w); });
    if (got < -1e-9) {
      EXPECT_GT(cut.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace cipin::testing
