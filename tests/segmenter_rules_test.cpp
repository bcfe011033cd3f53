// Each rule of the segmenter, pinned on a hand-made model whose right answer is worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture_model.h"
#include "printers.h"
#include "segment/count_rule.h"

namespace cipin::testing {
namespace {

using testing::PrintTo;  // so the rows below print by name

using tokens = std::vector<std::string>;

constexpr std::string_view kNoEmissions = "P={'B': {}, 'E': {}, 'M': {}, 'S': {}}";

struct route_case {
  const char* name;
  const char* dict;
  const char* text;
  tokens expected;
};

class route : public ::testing::TestWithParam<route_case> {};

std::string repeated(std::string_view piece, std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s += piece;
  return s;
}

// The longest word a dictionary may hold, in a text that is nothing but it and one more character.
const std::string kLongestWord = repeated("甲", 255);
const std::string kLongestWordDict = kLongestWord + " 1000\n甲 1\n";
const std::string kLongestWordText = kLongestWord + "甲";

TEST_P(route, TakesTheRouteTheRuleGives) {
  const route_case& c = GetParam();
  fixture_model m(c.dict, kSinglesStart, kPlainTrans, kNoEmissions);
  EXPECT_EQ(m.cut(c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    segmenter, route,
    ::testing::Values(
        // T = 100: 甲乙+丙 scores ln(10*50) - 2 ln T, above ln(5*30) - 2 ln T and the singles.
        route_case{"most_probable_route",
                   "甲乙 10 n\n乙丙 30 n\n甲 5 n\n乙 5 n\n丙 50 n\n",
                   "甲乙丙",
                   {"甲乙", "丙"}},
        route_case{"most_probable_route_other_way",
                   "甲乙 10 n\n乙丙 300 n\n甲 5 n\n乙 5 n\n丙 50 n\n",
                   "甲乙丙",
                   {"甲", "乙丙"}},
        // 子+丑寅 and 子丑+寅 sum the same two weights: an exact tie, which the longer first
        // word wins.
        route_case{"tie_goes_to_the_longer_word",
                   "子 7\n寅 7\n子丑 3\n丑寅 3\n",
                   "子丑寅",
                   {"子丑", "寅"}},
        // A word whose figure is 0 is only a prefix; its characters stay apart.
        route_case{
            "zero_figure_is_no_word", "甲乙 0\n甲乙丙 0\n丁 1\n", "甲乙丙", {"甲", "乙", "丙"}},
        route_case{"dictionary_keeps_symbols_whole",
                   "C++ 5\nAT&T 5\n甲乙 10\n",
                   "C++和AT&T",
                   {"C++", "和", "AT&T"}},
        // Letters that spell a word are cut by the route like any other block characters.
        route_case{"ascii_letters_that_spell_a_word",
                   "ab 10\n甲乙 10\n",
                   "xaby abc",
                   {"x", "ab", "y", " ", "ab", "c"}},
        // The shortest longest word: every walk ends after one character.
        route_case{"a_dictionary_of_single_characters",
                   "甲 5\n乙 5\n",
                   "甲乙丙甲 乙",
                   {"甲", "乙", "丙", "甲", " ", "乙"}},
        route_case{"the_longest_word_is_one_step",
                   kLongestWordDict.c_str(),
                   kLongestWordText.c_str(),
                   {kLongestWord, "甲"}},
        route_case{"astral_characters_are_one_character_each",
                   "𠀀𠀁 5\n甲乙 10\n",
                   "𠀀𠀁甲乙𠀀",
                   {"𠀀𠀁", "甲乙", "𠀀"}},
        route_case{"empty_text", "甲乙 10\n", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct piece_case {
  const char* text;
  tokens expected;
};

class between_han : public ::testing::TestWithParam<piece_case> {};

// Characters the dictionary lacks reach the HMM fallback; outside Han runs it cuts by
// W+(\.D+)?%? and leaves everything else one character a token.
TEST_P(between_han, CutsLetterDigitRunsAndSplitsPunctuation) {
  fixture_model m("C++ 5\n甲乙 10\n", kSinglesStart, kPlainTrans, kNoEmissions);
  EXPECT_EQ(m.cut(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    segmenter, between_han,
    ::testing::Values(piece_case{"3.14%", {"3.14%"}}, piece_case{"50%的", {"50%", "的"}},
                      piece_case{"v1.2.3", {"v1.2", ".", "3"}}, piece_case{"x.y", {"x", ".", "y"}},
                      piece_case{"...", {".", ".", "."}}, piece_case{"--", {"-", "-"}},
                      piece_case{"+#", {"+", "#"}}, piece_case{"C#", {"C", "#"}},
                      piece_case{"a_b&c", {"a", "_", "b", "&", "c"}}, piece_case{"C++", {"C++"}},
                      piece_case{"ＡＢＣ１２３", {"ＡＢＣ１２３"}},
                      piece_case{"３．１４", {"３", "．", "１４"}}, piece_case{"café", {"café"}},
                      piece_case{"cafe\u0301s", {"cafe\u0301s"}},
                      piece_case{"カタカナ", {"カタカナ"}}, piece_case{"㐀㐁", {"㐀㐁"}},
                      piece_case{"a𠀀b", {"a𠀀b"}}, piece_case{"٣.٥%", {"٣.٥%"}},
                      // Blocks of ASCII letters and digits alone, and runs that a block goes
                      // on past.
                      piece_case{"ab12 x9", {"ab12", " ", "x9"}}, piece_case{"x", {"x"}},
                      piece_case{"abc甲乙", {"abc", "甲乙"}}, piece_case{"abé", {"abé"}},
                      piece_case{"ab.cd", {"ab", ".", "cd"}}, piece_case{"ab+", {"ab", "+"}},
                      piece_case{"ab C++", {"ab", " ", "C++"}},
                      piece_case{"ab\xff", {"ab", "\xff"}}),
    [](const auto& info) { return "text_" + std::to_string(info.index); });

// Blocks of ASCII letters and digits alone skip the route when no word is spelt by them. The same
// texts under a dictionary with such a word (one the texts never hold) take the route, and must
// be cut alike: runs long and short, followed by every ASCII character and by others.
TEST(segmenter, LetterAndDigitBlocksAreCutAsTheRouteCutsThem) {
  const fixture_model skips("C++ 5\n甲乙 10\n", kSinglesStart, kPlainTrans, kNoEmissions);
  const fixture_model routes("C++ 5\n甲乙 10\nzzz 1\n", kSinglesStart, kPlainTrans, kNoEmissions);
  const std::string run = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::vector<std::string> followers = {"甲", "é", "\xff", "，", "\u3000", "𠀀", "ａ"};
  for (int c = 1; c < 128; ++c) followers.emplace_back(1, static_cast<char>(c));
  for (const std::string& after : followers) {
    for (std::size_t length : {1, 2, 15, 16, 17, 40}) {
      const std::string text =
          run.substr(0, length) + after + run.substr(length) + after + "x" + after + "ab";
      SCOPED_TRACE(text);
      EXPECT_EQ(skips.cut(text), routes.cut(text));
      EXPECT_EQ(skips.words(text), routes.words(text));
    }
  }
}

TEST(segmenter, EveryCharacterOutsideABlockIsItsOwnToken) {
  fixture_model m("甲乙 10\n", kSinglesStart, kPlainTrans, kNoEmissions);
  EXPECT_EQ(
      m.cut("甲乙 甲乙\r\n\t，。!!\u3000😀x"),
      (tokens{"甲乙", " ", "甲乙", "\r", "\n", "\t", "，", "。", "!", "!", "\u3000", "😀", "x"}));
}

TEST(segmenter, IllFormedBytesAreTokensOfTheirOwn) {
  fixture_model m("甲乙 10\n", kSinglesStart, kPlainTrans, kNoEmissions);
  tokens cut = m.cut(
      "\xff甲乙\xc0\x80"
      "a\xe4\xb8");
  std::string joined;
  for (const auto& t : cut) joined += t;
  EXPECT_EQ(joined,
            "\xff甲乙\xc0\x80"
            "a\xe4\xb8");
  EXPECT_EQ(cut[0], "\xff");
  EXPECT_EQ(cut[1], "甲乙");
  EXPECT_EQ(cut.back(), "\xe4\xb8");
}

// Emissions that make 丙 begin and 丁 end a word, so the HMM would join them.
constexpr std::string_view kJoiningEmissions =
    "P={'B': {'\\u4e19': -0.1, '\\u4e01': -5.0}, 'E': {'\\u4e19': -5.0, '\\u4e01': -0.1},\n"
    " 'M': {'\\u4e19': -5.0, '\\u4e01': -5.0}, 'S': {'\\u4e19': -5.0, '\\u4e01': -5.0}}";
constexpr std::string_view kBeginStart =
    "P={'B': -0.1, 'E': -3.14e+100, 'M': -3.14e+100, 'S': -3.0}";

TEST(segmenter, OneCharacterStepsThatSpellAWordStayApart) {
  // T = 100: 丙+丁 (2 ln 0.4) beats the word 丙丁 (ln 0.01), so the route takes two single
  // steps. Together they spell a word, so they are not handed to the HMM.
  fixture_model word("丙丁 1\n丙 40\n丁 40\n戊 19\n", kBeginStart, kPlainTrans, kJoiningEmissions);
  EXPECT_EQ(word.cut("丙丁"), (tokens{"丙", "丁"}));
  // With figure 0 it is no word, and the HMM joins the two.
  fixture_model no_word("丙丁 0\n丙 40\n丁 40\n戊 20\n", kBeginStart, kPlainTrans,
                        kJoiningEmissions);
  EXPECT_EQ(no_word.cut("丙丁"), (tokens{"丙丁"}));
}

// 一 B, 二 M, 三 E, 四 S, 五 B, 六 E: each likely in one state only.
constexpr std::string_view kLetterEmissions =
    "P={'B': {'\\u4e00': -0.1, '\\u4e8c': -9, '\\u4e09': -9, '\\u56db': -9, '\\u4e94': -0.1, "
    "'\\u516d': -9},\n"
    " 'M': {'\\u4e00': -9, '\\u4e8c': -0.1, '\\u4e09': -9, '\\u56db': -9, '\\u4e94': -9, "
    "'\\u516d': -9},\n"
    " 'E': {'\\u4e00': -9, '\\u4e8c': -9, '\\u4e09': -0.1, '\\u56db': -9, '\\u4e94': -9, "
    "'\\u516d': -0.1},\n"
    " 'S': {'\\u4e00': -9, '\\u4e8c': -9, '\\u4e09': -9, '\\u56db': -0.1, '\\u4e94': -9, "
    "'\\u516d': -9}}";

TEST(segmenter, HmmDecodesBeginMiddleEndAndSingle) {
  fixture_model m("甲乙 10\n", kBeginStart, kPlainTrans, kLetterEmissions);
  EXPECT_EQ(m.cut("一二三四五六"), (tokens{"一二三", "四", "五六"}));
  EXPECT_EQ(m.cut("一二三x四五六"), (tokens{"一二三", "x", "四", "五六"}));
}

// segment_words gives exactly the tokens of segment that are words (more than one code point),
// from every place a token is made: characters outside blocks, ill-formed bytes, one-character
// steps that spell a word, the HMM's words and single characters, letter and digit runs.
TEST(segmenter, SegmentWordsGivesTheWordsOfSegment) {
  const fixture_model spelled("甲乙 10\n丙丁 1\n丙 40\n丁 40\n戊 19\n", kBeginStart, kPlainTrans,
                              kJoiningEmissions);
  const fixture_model letters("甲乙 10\n", kBeginStart, kPlainTrans, kLetterEmissions);
  const std::pair<const fixture_model*, std::string_view> cases[] = {
      {&spelled, "甲乙 甲乙\r\n\t，。!!\u3000😀x"},
      {&spelled,
       "\xff甲乙\xc0\x80"
       "ab\xe4\xb8"},
      {&spelled, "丙丁，戊丙丁甲乙"},
      {&letters, "一二三四五六"},
      {&letters, "一二三x四五六 a.b 3.5%，C++ ab12 戊"},
  };
  for (const auto& [m, text] : cases) {
    SCOPED_TRACE(text);
    tokens expected;
    for (const std::string& token : m->cut(text)) {
      if (!is_one_code_point(token)) expected.push_back(token);
    }
    EXPECT_EQ(m->words(text), expected);
  }
}

TEST(segmenter, HmmEndsInSWhenEAndSTie) {
  // No emissions: every score is absorbed into multiples of -3.14e100, and after 一二 the
  // paths B,E and S,S both score -6.28e100. S wins, so the two stay apart.
  fixture_model m("甲乙 10\n", "P={'B': 0.0, 'E': -3.14e+100, 'M': -3.14e+100, 'S': 0.0}",
                  kPlainTrans, kNoEmissions);
  EXPECT_EQ(m.cut("一二"), (tokens{"一", "二"}));
}

TEST(segmenter, HmmPredecessorTieGoesToTheLaterLetter) {
  // After 一二, E (via B) and S (via S) score the same sum; 三 is likely S only, and E->S and
  // S->S cost the same, so its predecessor is an exact tie between E and S. S wins: 一|二|三.
  // Had E won, the path would be B,E,S: 一二|三.
  constexpr std::string_view trans =
      "P={'B': {'E': -0.7, 'M': -0.7},\n 'E': {'B': -0.6, 'S': -0.7},\n"
      " 'M': {'E': -0.3, 'M': -1.2},\n 'S': {'B': -0.6, 'S': -0.7}}";
  constexpr std::string_view emit =
      "P={'B': {'\\u4e00': -1.0, '\\u4e09': -5.0}, 'E': {'\\u4e8c': -2.0},\n"
      " 'M': {}, 'S': {'\\u4e00': -1.0, '\\u4e8c': -2.0, '\\u4e09': -0.1}}";
  fixture_model m("甲乙 10\n", "P={'B': -1.0, 'E': -3.14e+100, 'M': -3.14e+100, 'S': -1.0}", trans,
                  emit);
  EXPECT_EQ(m.cut("一二三"), (tokens{"一", "二", "三"}));
}

}  // namespace
}  // namespace cipin::testing
