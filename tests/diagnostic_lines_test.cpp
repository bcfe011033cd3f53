// The three diagnostic lines of a press.
#include <gtest/gtest.h>

#include "formats/diagnostic_lines.h"
#include "formats/ranking_formats.h"
#include "printers.h"

namespace cipin::testing {
namespace {

using testing::PrintTo;  // so the rows below print by name

// Each case becomes a test of its own: top_10 is passed on unchanged, and expected is the whole
// output, so the line end after each of the three lines counts too.
struct lines_case {
  // Becomes the end of the test's name, so it must be unique among the cases and hold only
  // letters, digits and underscores.
  const char* name;
  ranking top_10;
  const char* expected;
};

class lines : public ::testing::TestWithParam<lines_case> {};

TEST_P(lines, AreWrittenAsExpected) {
  EXPECT_EQ(diagnostic_lines(GetParam().top_10), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    diagnostic_lines, lines,
    ::testing::Values(
        lines_case{"two_entries",
                   {{"这里", 2}, {"输入", 1}},
                   "[('这里', 2), ('输入', 1)]\n['这里', '输入']\n['2', '1']\n"},
        lines_case{"empty", {}, "[]\n[]\n[]\n"},
        lines_case{"ten_entries",
                   {{"一", 10},
                    {"二", 9},
                    {"三", 8},
                    {"四", 7},
                    {"五", 6},
                    {"六", 5},
                    {"七", 4},
                    {"八", 3},
                    {"九", 2},
                    {"十", 1}},
                   "[('一', 10), ('二', 9), ('三', 8), ('四', 7), ('五', 6), ('六', 5), ('七', 4), "
                   "('八', 3), ('九', 2), ('十', 1)]\n"
                   "['一', '二', '三', '四', '五', '六', '七', '八', '九', '十']\n"
                   "['10', '9', '8', '7', '6', '5', '4', '3', '2', '1']\n"},
        lines_case{"escapes",
                   {{"it's", 3}, {"a\\b", 2}, {"a\nb\tc\r", 1}},
                   "[('it\\'s', 3), ('a\\\\b', 2), ('a\\nb\\tc\\r', 1)]\n"
                   "['it\\'s', 'a\\\\b', 'a\\nb\\tc\\r']\n['3', '2', '1']\n"},
        lines_case{
            "not_printable",
            {{"a\x7f\u00a0b", 1}, {"c\u200bd\u3000", 1}, {"e\U000E0001\u2028", 1}, {"é 😀", 1}},
            "[('a\\x7f\\xa0b', 1), ('c\\u200bd\\u3000', 1), ('e\\U000e0001\\u2028', 1), "
            "('é 😀', 1)]\n"
            "['a\\x7f\\xa0b', 'c\\u200bd\\u3000', 'e\\U000e0001\\u2028', 'é 😀']\n"
            "['1', '1', '1', '1']\n"},
        lines_case{"ill_formed_bytes", {{"a\xff", 1}}, "[('a\\xff', 1)]\n['a\\xff']\n['1']\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Words never hold a comma, a quote or a line break, but the quoting must hold if one did.
TEST(ranking_formats, CsvFieldsAreQuotedAsRfc4180Asks) {
  struct field_case {
    std::string_view field;
    std::string_view written;
  };
  // A comma, a quote or a line break puts the field in quotes, and inner quotes are doubled; a tab
  // or an empty field stays bare.
  for (const field_case& c :
       {field_case{"北京", "北京"}, field_case{"a,b", "\"a,b\""},
        field_case{"say \"hi\"", "\"say \"\"hi\"\"\""}, field_case{"a\r\nb", "\"a\r\nb\""},
        field_case{"a\tb", "a\tb"}, field_case{"", ""}}) {
    // Declared inside the loop so that each comparison sees one field alone.
    std::string out;
    append_csv_field(out, c.field);
    EXPECT_EQ(out, c.written) << c.field;
  }
}

}  // namespace
}  // namespace cipin::testing
