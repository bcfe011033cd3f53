// Where a text read a chunk at a time is cut and checked: after a character that is never part of
// a block, ASCII or not, never inside a character; and a character whose last bytes are still to
// be read is left for the next check.
#include "text_io/chunk_cuts.h"

#include <gtest/gtest.h>

#include <string>

namespace cipin::testing {
namespace {

TEST(chunk_cuts, LastCutIsAfterTheLastCharacterOutsideEveryBlock) {
  struct cut_case {
    const char* name;
    std::string chunk;
    std::size_t from;
    std::size_t cut;
  };
  const cut_case cases[] = {
      {"after a space", "北京 上海", 0, 7},
      {"after the last of several", "a 北京\n上海", 0, 9},
      {"at the end", "北京上海\n", 0, 13},
      {"nowhere in one block", "北京上海abc12", 0, 0},
      {"never after ASCII of a block", "abc-def.ghi", 0, 0},
      {"after full-width punctuation", "北京，上海", 0, 9},
      {"after an emoji", "北京😀上海", 0, 10},
      {"not after kana, a word character", "北京カタカナ", 0, 0},
      {"not after full-width digits", "北京１２", 0, 0},
      {"not after a character still to come", "北京。上海\xef\xbc", 0, 9},
      {"nor after its first byte alone", "北京\xef", 0, 0},
      {"not after an ill-formed sequence", "北京\xc0\xaf上海", 0, 0},
      {"only from where asked", "北京 上海", 7, 0},
      {"from where asked, that byte included", "北京 上海", 6, 7},
      {"empty", "", 0, 0},
  };
  for (const cut_case& c : cases) EXPECT_EQ(last_cut(c.chunk, c.from), c.cut) << c.name;
}

TEST(chunk_cuts, WholeCharactersLeaveOutOnlyACharacterBegunAtTheEnd) {
  struct whole_case {
    const char* name;
    std::string text;
    std::size_t whole;
  };
  const whole_case cases[] = {
      {"empty", "", 0},
      {"ASCII", "ab", 2},
      {"a whole Han character", "北", 3},
      {"one byte of three", "北\xe4", 3},
      {"two bytes of three", "北\xe4\xba", 3},
      {"two bytes of two", "é", 2},
      {"one byte of two", "a\xc3", 1},
      {"four bytes of four", "😀", 4},
      {"three bytes of four", "\xf0\x9f\x98", 0},
      {"one byte of four", "a\xf0", 1},
      {"a stray continuation byte", "a\x80", 2},
      {"three continuation bytes", "\xe4\x80\x80\x80", 4},
      {"a byte that begins nothing", "a\xff", 2},
      {"an overlong lead", "a\xc0", 2},
  };
  for (const whole_case& c : cases) EXPECT_EQ(whole_characters(c.text), c.whole) << c.name;
}

}  // namespace
}  // namespace cipin::testing
