// The UTF-8 check of cipin-cli's input: every kind of ill-formed sequence found at its first
// byte, wherever it falls in the blocks that are checked together, by both ways of checking.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "text_io/utf8_check.h"

namespace cipin {
namespace {

using finder = std::optional<std::size_t> (*)(std::string_view);

struct ill_formed {
  const char* name;
  std::string bytes;
  std::size_t fault;  // offset of the reported byte within `bytes`
};

const ill_formed kIllFormed[] = {
    {"lone_continuation", "\x80", 0},
    {"last_continuation", "\xBF", 0},
    {"continuation_after_a_whole_character", "\xC3\xA9\x80", 2},
    {"two_byte_lead_before_ascii", "\xC3 ", 0},
    {"three_byte_lead_short_by_one", "\xE4\xB8 ", 0},
    {"four_byte_lead_short_by_one", "\xF0\x9F\x98 ", 0},
    {"lead_before_lead", "\xE4\xE4\xB8\xAD", 0},
    {"overlong_two_bytes_c0", "\xC0\x80", 0},
    {"overlong_two_bytes_c1", "\xC1\xBF", 0},
    {"overlong_three_bytes", "\xE0\x9F\xBF", 0},
    {"overlong_four_bytes", "\xF0\x8F\xBF\xBF", 0},
    {"first_surrogate", "\xED\xA0\x80", 0},
    {"last_surrogate", "\xED\xBF\xBF", 0},
    {"above_u10ffff", "\xF4\x90\x80\x80", 0},
    {"lead_f5", "\xF5\x80\x80\x80", 0},
    {"five_byte_form", "\xF8\x88\x80\x80\x80", 0},
    {"byte_ff", "\xFF", 0},
};

// Well-formed characters of each length, the extremes of their ranges among them.
const std::string kWellFormed[] = {"a",
                                   "\xC2\x80",
                                   "\xDF\xBF",
                                   "\xE0\xA0\x80",
                                   "\xE4\xB8\xAD",
                                   "\xED\x9F\xBF",
                                   "\xEE\x80\x80",
                                   "\xEF\xBF\xBF",
                                   "\xF0\x90\x80\x80",
                                   "\xF0\x9F\x98\x80",
                                   "\xF4\x8F\xBF\xBF"};

class utf8_check : public ::testing::TestWithParam<finder> {};

// A prefix of 0 to 3 ASCII bytes and then repeats of one character puts the fault after every
// kind of character at every offset of the 16- and 64-byte blocks up to 130 bytes in. Text after
// the fault fills the group of 64 bytes it falls in, or the text ends with it.
TEST_P(utf8_check, FindsEachFaultAtItsFirstByte) {
  const finder find = GetParam();
  for (const ill_formed& bad : kIllFormed) {
    for (const std::string& unit : kWellFormed) {
      for (std::size_t lead_in = 0; lead_in < 4; ++lead_in) {
        std::string before(lead_in, 'x');
        while (before.size() < 130) {
          for (const std::string& after :
               {std::string(), std::string("b中文 and more text! ") + std::string(64, 'z')}) {
            const std::string text = before + bad.bytes + after;
            EXPECT_EQ(find(text), before.size() + bad.fault)
                << bad.name << " after " << before.size() << " bytes of repeats of "
                << ::testing::PrintToString(unit) << ", " << after.size() << " bytes after";
          }
          before += unit;
        }
      }
    }
  }
}

TEST_P(utf8_check, PassesWellFormedTextsOfEveryLength) {
  const finder find = GetParam();
  for (const std::string& unit : kWellFormed) {
    for (std::size_t lead_in = 0; lead_in < 4; ++lead_in) {
      std::string text(lead_in, 'x');
      while (text.size() < 140) {
        EXPECT_EQ(find(text), std::nullopt)
            << text.size() << " bytes of repeats of " << ::testing::PrintToString(unit);
        text += unit;
      }
    }
  }
  EXPECT_EQ(find(""), std::nullopt);
}

// A text that stops within a character, at any offset of a block: the fault is its lead, whatever
// follows in memory.
TEST_P(utf8_check, AFaultIsWhereTheTextStopsWithinACharacter) {
  const finder find = GetParam();
  for (std::size_t lead = 0; lead < 70; ++lead) {
    const std::string memory = std::string(lead, 'y') + "\xF0\x9F\x98\x80";
    for (std::size_t cut = 1; cut < 4; ++cut) {
      EXPECT_EQ(find(std::string_view(memory).substr(0, lead + cut)), lead) << lead << " " << cut;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(utf8_check, utf8_check,
                         ::testing::Values(&find_invalid_utf8, &find_invalid_utf8_by_character),
                         [](const ::testing::TestParamInfo<finder>& info) {
                           return info.index == 0 ? "blocks_where_possible" : "by_character";
                         });

}  // namespace
}  // namespace cipin
