// The segmenter on the built-in model: sentences whose cut is well known, and the invariants of
// the contract over a large real text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printers.h"
#include "run_process.h"
#include "segment/count_rule.h"
#include "segment/segmenter.h"
#include "token_fingerprint.h"

namespace cipin::testing {
namespace {

using testing::PrintTo;  // so the rows below print by name

constexpr const char* kNoBenchText =
    "no benchmark text at " CIPIN_BENCH_TEXT ": build the target bench_text (needs manpages-zh)";

struct known_case {
  const char* text;
  std::vector<std::string_view> expected;
};

class known_sentence : public ::testing::TestWithParam<known_case> {};

TEST_P(known_sentence, IsCutAsWellKnown) {
  segmenter seg;
  EXPECT_EQ(seg.segment(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    builtin_model, known_sentence,
    ::testing::Values(
        known_case{"我来到北京清华大学", {"我", "来到", "北京", "清华大学"}},
        // 杭研 is in no dictionary: the HMM finds it.
        known_case{"他来到了网易杭研大厦", {"他", "来到", "了", "网易", "杭研", "大厦"}},
        known_case{"小明硕士毕业于中国科学院计算所，后在日本京都大学深造",
                   {"小明", "硕士", "毕业", "于", "中国科学院", "计算所", "，", "后", "在",
                    "日本京都大学", "深造"}},
        known_case{"结婚的和尚未结婚的", {"结婚", "的", "和", "尚未", "结婚", "的"}},
        known_case{"工信处女干事每月经过下属科室都要亲口交代24口交换机等技术性器件的安装工作",
                   {"工信处", "女干事", "每月", "经过", "下属", "科室", "都", "要", "亲口", "交代",
                    "24", "口", "交换机", "等", "技术性", "器件", "的", "安装", "工作"}},
        known_case{
            "用C++和AT&T的设备，速度提高了3.5%。",
            {"用", "C++", "和", "AT&T", "的", "设备", "，", "速度", "提高", "了", "3.5%", "。"}},
        known_case{"Ｗｉｎｄｏｗｓ系统\r\n", {"Ｗｉｎｄｏｗｓ", "系统", "\r", "\n"}}),
    [](const auto& info) { return "sentence_" + std::to_string(info.index); });

TEST(builtin_model, BenchmarkTextKeepsTheContract) {
  const std::string text = read_file(CIPIN_BENCH_TEXT);
  if (text.empty()) GTEST_SKIP() << kNoBenchText;
  segmenter seg;
  std::vector<std::string_view> first = seg.segment(text);
  std::size_t at = 0;
  for (std::string_view token : first) {
    ASSERT_FALSE(token.empty());
    ASSERT_EQ(token.data(), text.data() + at) << "tokens must tile the text";
    at += token.size();
  }
  EXPECT_EQ(at, text.size());
  EXPECT_EQ(seg.segment(text), first);
  segmenter fresh;
  EXPECT_EQ(fresh.segment(text), first);
}

// segment_words on a large real text: the tokens of segment that are words, and no others.
TEST(builtin_model, BenchmarkTextWordsAreTheWordTokens) {
  const std::string text = read_file(CIPIN_BENCH_TEXT);
  if (text.empty()) GTEST_SKIP() << kNoBenchText;
  segmenter seg;
  std::vector<std::string_view> expected;
  for (std::string_view token : seg.segment(text)) {
    if (!is_one_code_point(token)) expected.push_back(token);
  }
  std::vector<std::string_view> words;
  seg.segment_words(text, [&](std::string_view word) { words.push_back(word); });
  EXPECT_TRUE(words == expected) << words.size() << " words, " << expected.size() << " expected";
}

// Where the tokens of the benchmark text end, folded into one number: a change of the segmenter
// that moves a single boundary changes it. Pinned from the segmenter that was checked against the
// reference method; the dictionary and the text come from fixed Debian packages (the text from
// manpages-zh's own pages alone, whatever else the folder holds).
TEST(builtin_model, BenchmarkTextIsCutAsBefore) {
  const std::string text = read_file(CIPIN_BENCH_TEXT);
  if (text.empty()) GTEST_SKIP() << kNoBenchText;
  segmenter seg;
  token_fingerprint print;
  seg.segment(text, [&](std::string_view token) { print.add(token); });
  EXPECT_EQ(print.tokens, 2265475u);
  EXPECT_EQ(print.hash, 3792958936270563060uLL);
}

}  // namespace
}  // namespace cipin::testing
