// The tagging HMM's rules on small hand-made tables, and how the model compiler reads (and
// rejects) the tagging tables and the keyword table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fixture_model.h"
#include "model/model.h"
#include "printers.h"
#include "segment/pos_hmm.h"

namespace cipin::testing {
namespace {

using testing::PrintTo;  // so the rows below print by name
using tagged = std::vector<std::pair<std::string, std::string>>;

constexpr std::string_view kEmit = "P={'B': {}, 'E': {}, 'M': {}, 'S': {'\\u4e00': -1.0}}";

// Four states: a word of tag a (B, E), a single a, and a single b that nothing may follow.
constexpr std::string_view kPosStart =
    "P={('B', 'a'): -1.0, ('E', 'a'): -1.0, ('S', 'a'): -1.0, ('S', 'b'): -1.0}";
constexpr std::string_view kPosTrans =
    "P={('B', 'a'): {('E', 'a'): -0.1},\n"
    " ('E', 'a'): {('B', 'a'): -0.5, ('S', 'a'): -0.5, ('S', 'b'): -0.5},\n"
    " ('S', 'a'): {('B', 'a'): -0.5, ('S', 'a'): -0.5, ('S', 'b'): -0.5},\n"
    " ('S', 'b'): {}}";
// 甲 may be a single a or b, equally likely; 乙 only ends a word or is a single a; 丙 is a
// single b, after which nothing may come.
constexpr std::string_view kPosEmit =
    "P={('B', 'a'): {'\\u4e01': -0.2},\n"
    " ('E', 'a'): {'\\u4e59': -0.1},\n"
    " ('S', 'a'): {'\\u7532': -0.3, '\\u4e59': -5.0},\n"
    " ('S', 'b'): {'\\u7532': -0.3, '\\u4e19': -0.1}}";
constexpr std::string_view kCharStates =
    "P={'\\u7532': (('S', 'a'), ('S', 'b')),\n"
    " '\\u4e59': (('E', 'a'), ('S', 'a')),\n"
    " '\\u4e19': (('S', 'b'),),\n"
    " '\\u4e01': (('B', 'a'),)}";

compiled_model tagging_model(std::string_view start = kPosStart, std::string_view trans = kPosTrans,
                             std::string_view emit = kPosEmit,
                             std::string_view states = kCharStates, std::string_view idf = {}) {
  return compile_model({{"dict.txt", "丁乙 3 n\n甲 1\n"},
                        {"prob_start.py", kSinglesStart},
                        {"prob_trans.py", kPlainTrans},
                        {"prob_emit.py", kEmit},
                        {"start.py", start},
                        {"trans.py", trans},
                        {"emit.py", emit},
                        {"states.py", states},
                        {idf.empty() ? "" : "idf.txt", idf}});
}

tagged label(const compiled_model& compiled, std::string_view run) {
  EXPECT_EQ(compiled.error, "");
  const std::optional<model> m = model::view(compiled.bytes);
  EXPECT_TRUE(m && m->verify().empty());
  tagged out;
  if (!m) return out;
  pos_hmm_scratch scratch;
  cut_by_pos_hmm(*m, run, scratch,
                 [&](std::string_view word, std::string_view tag) { out.emplace_back(word, tag); });
  return out;
}

// A scratch reused after its model is gone, with another model viewed in the same place, labels
// by the new model's tables, never by what it worked out for the old one.
TEST(pos_hmm, AScratchFollowsTheModelNotItsAddress) {
  const compiled_model first = tagging_model();
  // The same characters, but a single b may now be followed by another, which then wins.
  const compiled_model second =
      tagging_model(kPosStart,
                    "P={('B', 'a'): {('E', 'a'): -0.1},\n"
                    " ('E', 'a'): {('B', 'a'): -0.5, ('S', 'a'): -0.5, ('S', 'b'): -0.5},\n"
                    " ('S', 'a'): {('B', 'a'): -0.5, ('S', 'a'): -0.5, ('S', 'b'): -0.5},\n"
                    " ('S', 'b'): {('S', 'b'): -0.01}}");
  ASSERT_EQ(first.error, "");
  ASSERT_EQ(second.error, "");
  const tagged expected_second = label(second, "甲甲");
  std::optional<model> slot = model::view(first.bytes);
  ASSERT_TRUE(slot);
  pos_hmm_scratch scratch;
  tagged out;
  const auto take = [&](std::string_view word, std::string_view tag) {
    out.emplace_back(word, tag);
  };
  cut_by_pos_hmm(*slot, "甲甲", scratch, take);
  EXPECT_NE(out, expected_second) << "the two models must label this run apart";
  slot.reset();
  slot = model::view(second.bytes);  // in the same place
  out.clear();
  cut_by_pos_hmm(*slot, "甲甲", scratch, take);
  EXPECT_EQ(out, expected_second);
}

TEST(pos_hmm, TiesGoToTheLaterState) {
  // 甲 alone: S/a and S/b score alike, and b is the later.
  EXPECT_EQ(label(tagging_model(), "甲"), (tagged{{"甲", "b"}}));
}

TEST(pos_hmm, WordsFollowTheLetters) {
  EXPECT_EQ(label(tagging_model(), "丁乙甲"), (tagged{{"丁乙", "a"}, {"甲", "b"}}));
  // A run that ends on B leaves one word, tagged by its first character.
  EXPECT_EQ(label(tagging_model(), "甲丁"), (tagged{{"甲", "a"}, {"丁", "a"}}));
}

// After 丙 (only S/b, which nothing may follow) the labelling starts afresh: 乙 then ends a word
// that began before it, and the word is cut at what was already given.
TEST(pos_hmm, AfterAStateWithNoWayOnTheWordsStillTile) {
  EXPECT_EQ(label(tagging_model(), "丙乙"), (tagged{{"丙", "b"}, {"乙", "a"}}));
}

// The tables' dict of the model: word tags from the dictionary's third field.
TEST(pos_hmm, WordTagsAndTheKeywordTable) {
  const compiled_model compiled =
      tagging_model(kPosStart, kPosTrans, kPosEmit, kCharStates, "甲 2.5\n乙 1\n甲 4\n丙 3\n");
  ASSERT_EQ(compiled.error, "");
  const std::optional<model> m = model::view(compiled.bytes);
  ASSERT_TRUE(m);
  const model::node_id ding = m->child(model::kRoot, m->symbol(U'丁'));
  EXPECT_EQ(m->word_tag(m->child(ding, m->symbol(U'乙'))), "n");
  EXPECT_EQ(m->word_tag(m->child(model::kRoot, m->symbol(U'甲'))), "");
  EXPECT_EQ(m->idf("甲"), 4.0);  // the last line of a word
  EXPECT_EQ(m->idf("丁"), std::nullopt);
  EXPECT_EQ(m->median_idf(), 3.0);  // of 1, 3 and 4
}

struct bad_tables {
  const char* name;
  std::string_view start, trans, emit, states, idf;
  const char* error;
};

class rejects_tagging : public ::testing::TestWithParam<bad_tables> {};

TEST_P(rejects_tagging, NamesFileAndLine) {
  const bad_tables& c = GetParam();
  const compiled_model compiled = tagging_model(c.start, c.trans, c.emit, c.states, c.idf);
  EXPECT_EQ(compiled.error, c.error);
  EXPECT_TRUE(compiled.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    model_builder, rejects_tagging,
    ::testing::Values(
        bad_tables{"state_not_a_pair",
                   kPosStart,
                   "P={('B',): {}}",
                   kPosEmit,
                   kCharStates,
                   {},
                   "trans.py:1: a state is a tuple of a letter (B, E, M or S) and a tag of 1 to "
                   "7 bytes"},
        bad_tables{"tag_too_long",
                   kPosStart,
                   "P={('B', 'abcdefgh'): {}}",
                   kPosEmit,
                   kCharStates,
                   {},
                   "trans.py:1: a state is a tuple of a letter (B, E, M or S) and a tag of 1 to "
                   "7 bytes"},
        bad_tables{"start_misses_a_state",
                   "P={('B', 'a'): -1.0}",
                   kPosTrans,
                   kPosEmit,
                   kCharStates,
                   {},
                   "start.py:1: a state has no start probability"},
        bad_tables{"unknown_state",
                   kPosStart,
                   kPosTrans,
                   "P={('M', 'a'): {}}",
                   kCharStates,
                   {},
                   "emit.py:1: expected a state that the transitions name"},
        bad_tables{"character_without_states",
                   kPosStart,
                   kPosTrans,
                   kPosEmit,
                   "P={'\\u7532': ()}",
                   {},
                   "states.py:1: a character allows no state"},
        bad_tables{"idf_line", kPosStart, kPosTrans, kPosEmit, kCharStates, "甲 1\n乙 x\n",
                   "idf.txt:2: expected \"word idf\""},
        bad_tables{"idf_infinite", kPosStart, kPosTrans, kPosEmit, kCharStates, "甲 inf\n",
                   "idf.txt:1: expected \"word idf\""}));

TEST(pos_hmm, TaggingTablesComeAllFourOrNone) {
  const compiled_model compiled = compile_model({{"dict.txt", "甲乙 3 n\n"},
                                                 {"prob_start.py", kSinglesStart},
                                                 {"prob_trans.py", kPlainTrans},
                                                 {"prob_emit.py", kEmit},
                                                 {"start.py", kPosStart}});
  EXPECT_EQ(compiled.error, "the tagging tables come all four or not at all");
}

}  // namespace
}  // namespace cipin::testing
