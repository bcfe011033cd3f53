// Where a text read a chunk at a time is cut and checked: after a character that is never part of
// a block, ASCII or not, never inside a character; and a character whose last bytes are still to
// be read is left for the next check.
#include "tools/chunk_cuts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace cipin::testing {
namespace {

struct cut_case {
  const char* name;
  std::string chunk;
  std::size_t from;
  std::size_t cut;
};
void PrintTo(const cut_case& c, std::ostream* out) { *out << c.name; }

class last_cut_of : public ::testing::TestWithParam<cut_case> {};

TEST_P(last_cut_of, IsAfterTheLastCharacterOutsideEveryBlock) {
  const cut_case& c = GetParam();
  EXPECT_EQ(last_cut(c.chunk, c.from), c.cut);
}

INSTANTIATE_TEST_SUITE_P(
    chunk_cuts, last_cut_of,
    ::testing::Values(cut_case{"after_a_space", "北京 上海", 0, 7},
                      cut_case{"after_the_last_of_several", "a 北京\n上海", 0, 9},
                      cut_case{"at_the_end", "北京上海\n", 0, 13},
                      cut_case{"nowhere_in_one_block", "北京上海abc12", 0, 0},
                      cut_case{"never_after_ascii_of_a_block", "abc-def.ghi", 0, 0},
                      cut_case{"after_full_width_punctuation", "北京，上海", 0, 9},
                      cut_case{"after_an_emoji", "北京😀上海", 0, 10},
                      cut_case{"not_after_kana_a_word_character", "北京カタカナ", 0, 0},
                      cut_case{"not_after_full_width_digits", "北京１２", 0, 0},
                      cut_case{"not_after_a_character_still_to_come", "北京。上海\xef\xbc", 0, 9},
                      cut_case{"nor_after_its_lead_alone", "北京\xef", 0, 0},
                      cut_case{"not_after_an_ill_formed_sequence", "北京\xc0\xaf上海", 0, 0},
                      cut_case{"only_from_where_asked", "北京 上海", 7, 0},
                      cut_case{"from_where_asked_inclusive", "北京 上海", 6, 7},
                      cut_case{"empty", "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct whole_case {
  const char* name;
  std::string text;
  std::size_t whole;
};
void PrintTo(const whole_case& c, std::ostream* out) { *out << c.name; }

class whole_characters_of : public ::testing::TestWithParam<whole_case> {};

TEST_P(whole_characters_of, LeavesOutOnlyACharacterBegunAtTheEnd) {
  const whole_case& c = GetParam();
  EXPECT_EQ(whole_characters(c.text), c.whole);
}

INSTANTIATE_TEST_SUITE_P(
    chunk_cuts, whole_characters_of,
    ::testing::Values(
        whole_case{"empty", "", 0}, whole_case{"ascii", "ab", 2}, whole_case{"whole_han", "北", 3},
        whole_case{"han_lead_only", "北\xe4", 3}, whole_case{"han_two_of_three", "北\xe4\xba", 3},
        whole_case{"two_bytes_of_two", "é", 2}, whole_case{"one_of_two", "a\xc3", 1},
        whole_case{"four_of_four", "😀", 4}, whole_case{"three_of_four", "\xf0\x9f\x98", 0},
        whole_case{"one_of_four", "a\xf0", 1}, whole_case{"stray_continuation", "a\x80", 2},
        whole_case{"three_continuations", "\xe4\x80\x80\x80", 4},
        whole_case{"lead_of_nothing", "a\xff", 2}, whole_case{"overlong_lead", "a\xc0", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cipin::testing
