// Tagging on the built-in model: texts whose tags were pinned from the reference tagger, and
// its invariants over a large real text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "printers.h"
#include "run_process.h"
#include "segment/segmenter.h"
#include "segment/user_words.h"
#include "token_fingerprint.h"

namespace cipin::testing {
namespace {

using testing::PrintTo;  // so the rows below print by name
using tagged = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kNoBenchText =
    "no benchmark text at " CIPIN_BENCH_TEXT ": build the target bench_text (needs manpages-zh)";

tagged tag(std::string_view text, const user_words* user = nullptr) {
  segmenter seg(model::builtin(), user);
  tagged out;
  seg.segment_tagged(
      text, [&](std::string_view token, std::string_view t) { out.emplace_back(token, t); });
  return out;
}

struct tag_case {
  const char* name;
  const char* text;
  tagged expected;
};

class pinned_tags : public ::testing::TestWithParam<tag_case> {};

TEST_P(pinned_tags, AreTheReferenceTaggers) {
  EXPECT_EQ(tag(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    builtin_model, pinned_tags,
    ::testing::Values(tag_case{"dictionary_tags",
                               "我来到北京清华大学，小明硕士毕业于中国科学院计算所",
                               {{"我", "r"},
                                {"来到", "v"},
                                {"北京", "ns"},
                                {"清华大学", "nt"},
                                {"，", "x"},
                                {"小明", "nr"},
                                {"硕士", "n"},
                                {"毕业", "n"},
                                {"于", "p"},
                                {"中国科学院", "nt"},
                                {"计算所", "n"}}},
                      // Precise mode cuts 在理 and 萧炎 / 薰 / 儿: the tagging HMM is another one.
                      tag_case{"its_own_hmm",
                               "他说的确实在理。萧炎薰儿美杜莎",
                               {{"他", "r"},
                                {"说", "v"},
                                {"的", "uj"},
                                {"确实", "ad"},
                                {"在", "p"},
                                {"理", "n"},
                                {"。", "x"},
                                {"萧炎薰", "nr"},
                                {"儿", "n"},
                                {"美杜莎", "nz"}}},
                      tag_case{"numbers_and_letters",
                               "iPhone12和3.14元，增长50%，C++与a、5和v1.2版",
                               {{"iPhone12", "eng"},
                                {"和", "c"},
                                {"3.14", "m"},
                                {"元", "m"},
                                {"，", "x"},
                                {"增长", "v"},
                                {"50", "m"},
                                {"%", "x"},
                                {"，", "x"},
                                {"C++", "nz"},
                                {"与", "p"},
                                {"a", "eng"},
                                {"、", "x"},
                                {"5", "m"},
                                {"和", "c"},
                                {"v1", "eng"},
                                {".2", "m"},
                                {"版", "n"}}},
                      // A lone digit is no word of the dictionary; '-' is no block character here.
                      tag_case{"runs_between_han",
                               "abc123 123abc _x_ ..5 2-3",
                               {{"abc123", "eng"},
                                {" ", "x"},
                                {"123", "m"},
                                {"abc", "eng"},
                                {" ", "x"},
                                {"_", "x"},
                                {"x", "eng"},
                                {"_", "x"},
                                {" ", "x"},
                                {"..5", "m"},
                                {" ", "x"},
                                {"2", "x"},
                                {"-", "x"},
                                {"3", "x"}}}));

// A user's tag wins; a user word without one, that the dictionary lacks, is "x".
TEST(tagging, UserWordsCarryTheirTags) {
  user_words user;
  user.add("创新办", 3, "i");
  user.add("云计算", 5, "");
  user.add("李小福", 2, "nr");
  const tagged expected = {{"李小福", "nr"}, {"是", "v"},  {"创新办", "i"}, {"主任", "b"},
                           {"也", "d"},      {"是", "v"},  {"云计算", "x"}, {"方面", "n"},
                           {"的", "uj"},     {"专家", "n"}};
  EXPECT_EQ(tag("李小福是创新办主任也是云计算方面的专家", &user), expected);
  user.add("专家", std::nullopt, "nz");
  EXPECT_EQ(tag("专家", &user), (tagged{{"专家", "nz"}}));
}

// A token's tag folded in after its length: a change of one boundary or one tag changes it.
void add_tagged(token_fingerprint& print, std::string_view token, std::string_view t) {
  print.add(token);
  for (char c : t) print.hash = (print.hash ^ static_cast<std::uint8_t>(c)) * 0x100000001b3ull;
}

// 6,000 Han characters from a fixed sequence, most of them rare: HMM runs of up to 3,658
// characters, labelled across several stretches of saved scores. Pinned from the reference.
TEST(tagging, LongRunsAreLabelledAsTheReferenceLabelsThem) {
  std::string text;
  std::uint64_t x = 12345;
  for (int i = 0; i < 6000; ++i) {
    x = (x * 1103515245 + 12345) % (std::uint64_t{1} << 31);
    const char32_t c = 0x4E00 + static_cast<char32_t>((x >> 8) % (0x9FD5 - 0x4E00 + 1));
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  segmenter seg;
  token_fingerprint print;
  seg.segment_tagged(text,
                     [&](std::string_view t, std::string_view g) { add_tagged(print, t, g); });
  EXPECT_EQ(print.tokens, 5103u);
  EXPECT_EQ(print.hash, 4100762174479981893uLL);
}

// Over a large real text: tagged tokens tile it, and a second call on the same segmenter gives
// the same. The fingerprint is pinned from this tagger once its 2,269,600 tokens were compared
// with the reference's 2,269,609: they differ only where letters and digits of other scripts
// (full-width digits, ö) join a block here, and in the tags of Han characters next to them.
TEST(tagging, BenchmarkTextIsTaggedAsBefore) {
  const std::string text = read_file(CIPIN_BENCH_TEXT);
  if (text.empty()) GTEST_SKIP() << kNoBenchText;
  segmenter seg;
  token_fingerprint first, second;
  std::size_t at = 0;
  bool tiles = true;
  seg.segment_tagged(text, [&](std::string_view t, std::string_view g) {
    tiles &= !t.empty() && t.data() == text.data() + at && !g.empty();
    at += t.size();
    add_tagged(first, t, g);
  });
  EXPECT_TRUE(tiles);
  EXPECT_EQ(at, text.size());
  seg.segment_tagged(text,
                     [&](std::string_view t, std::string_view g) { add_tagged(second, t, g); });
  EXPECT_EQ(first.hash, second.hash);
  EXPECT_EQ(first.tokens, 2269600u);
  EXPECT_EQ(first.hash, 17103048630081411909uLL);
}

}  // namespace
}  // namespace cipin::testing
