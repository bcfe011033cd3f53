// The word tally across presses and its ranking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counting/word_tally.h"
#include "printers.h"

namespace cipin::testing {
namespace {

using testing::PrintTo;  // so the rows below print by name

struct tally_case {
  const char* name;
  std::vector<std::string> presses;
  ranking expected;  // after the last press
};

class tally : public ::testing::TestWithParam<tally_case> {};

TEST_P(tally, RanksEveryPressSoFar) {
  word_tally t;
  for (const std::string& text : GetParam().presses) t.add_words(text);
  EXPECT_EQ(t.rank_top_10(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    word_tally, tally,
    ::testing::Values(
        tally_case{"equal_counts_keep_first_occurrence_order",
                   {"xx yy yy xx zz"},
                   {{"xx", 2}, {"yy", 2}, {"zz", 1}}},
        tally_case{"same_text_twice_doubles_in_the_same_order",
                   {"北京和上海，上海。", "北京和上海，上海。"},
                   {{"上海", 4}, {"北京", 2}}},
        tally_case{"one_character_tokens_only_on_a_first_press", {"我 你 他。\r\n"}, {}},
        tally_case{"one_character_tokens_only_after_a_press",
                   {"ab cd", "我 你 他。\r\n"},
                   {{"ab", 1}, {"cd", 1}}},
        tally_case{"two_characters_count_one_does_not", {"ab c 我们 我"}, {{"ab", 1}, {"我们", 1}}},
        tally_case{"length_is_in_code_points_not_bytes", {"𠀀 𠀀𠀀 é"}, {{"𠀀𠀀", 1}}},
        tally_case{"no_case_or_width_folding",
                   {"ABC abc ＡＢＣ abc Abc"},
                   {{"abc", 2}, {"ABC", 1}, {"ＡＢＣ", 1}, {"Abc", 1}}},
        tally_case{"tie_across_presses_goes_to_the_earlier_press",
                   {"bb", "aa aa bb"},
                   {{"bb", 2}, {"aa", 2}}},
        tally_case{"nine_distinct_words_give_nine",
                   {"w1 w2 w3 w4 w5 w6 w7 w8 w9"},
                   {{"w1", 1},
                    {"w2", 1},
                    {"w3", 1},
                    {"w4", 1},
                    {"w5", 1},
                    {"w6", 1},
                    {"w7", 1},
                    {"w8", 1},
                    {"w9", 1}}},
        tally_case{"ten_distinct_words_give_ten",
                   {"w1 w2 w3 w4 w5 w6 w7 w8 w9", "w10"},
                   {{"w1", 1},
                    {"w2", 1},
                    {"w3", 1},
                    {"w4", 1},
                    {"w5", 1},
                    {"w6", 1},
                    {"w7", 1},
                    {"w8", 1},
                    {"w9", 1},
                    {"w10", 1}}},
        tally_case{"at_most_ten_highest_first",
                   {"w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w12 w11 w11"},
                   {{"w11", 3},
                    {"w12", 2},
                    {"w1", 1},
                    {"w2", 1},
                    {"w3", 1},
                    {"w4", 1},
                    {"w5", 1},
                    {"w6", 1},
                    {"w7", 1},
                    {"w8", 1}}},
        tally_case{"empty_text", {""}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(word_tally, CountsItsWordsAndDistinctWords) {
  word_tally t;
  EXPECT_EQ(t.rank_top_10(), ranking{});
  t.add_words("xx yy xx 的");
  t.add_words("yy");
  EXPECT_EQ(t.words(), 4u);
  EXPECT_EQ(t.distinct_words(), 2u);
}

TEST(word_tally, ManyDistinctWordsSurviveTableGrowth) {
  word_tally t;
  std::string text;
  for (int i = 0; i < 50000; ++i) text.append("w").append(std::to_string(i)).append(" ");
  t.add_words(text);
  t.add_words("w49999 w777 w49999");
  EXPECT_EQ(t.distinct_words(), 50000u);
  ranking top = t.rank_top_10();
  ASSERT_EQ(top.size(), 10u);
  EXPECT_EQ(top[0], (ranking_entry{"w49999", 3}));
  EXPECT_EQ(top[1], (ranking_entry{"w777", 2}));
  EXPECT_EQ(top[2], (ranking_entry{"w0", 1}));
}

}  // namespace
}  // namespace cipin::testing
