// The word tally across presses and its ranking.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "allocation_probe.h"
#include "count/id_sequence.h"
#include "count/text_tally.h"
#include "count/word_counts.h"
#include "count/word_interner.h"
#include "count/word_tally.h"
#include "printers.h"
#include "segment/user_words.h"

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

// The counts of cipin-cli rank by the same rule: each text added in turn, and each text counted
// apart and merged into a total, as cipin-cli does file by file. The first merge goes into an
// empty total, the others into a full one.
TEST_P(tally, WordCountsRankTheSame) {
  word_counts added, merged, one_text;
  for (const std::string& text : GetParam().presses) {
    added.add_words(text);
    one_text.add_words(text);
    merged.merge(one_text);
    EXPECT_EQ(one_text.words(), 0u);
    EXPECT_EQ(one_text.distinct_words(), 0u);
  }
  EXPECT_EQ(added.rank(10), GetParam().expected);
  EXPECT_EQ(merged.rank(10), GetParam().expected);
  EXPECT_EQ(merged.words(), added.words());
  EXPECT_EQ(merged.distinct_words(), added.distinct_words());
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

TEST(word_counts, RanksAnyNumberOfWords) {
  word_counts counts;
  counts.add_words("w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w12 w11 w11");
  EXPECT_EQ(counts.rank(2), (ranking{{"w11", 3}, {"w12", 2}}));
  const ranking all = counts.rank(0);
  ASSERT_EQ(all.size(), 12u);
  EXPECT_EQ(all.back(), (ranking_entry{"w10", 1}));
  EXPECT_EQ(counts.words(), 15u);
  EXPECT_EQ(counts.distinct_words(), 12u);
}

// Words are views into one text, followed by other bytes each time they occur; the interner may
// read past a word inside the text but must compare and hash the word's own bytes only. The text
// is an allocation of its exact size, so a read past its end is one past the allocation (the
// sanitizer build reports it).
TEST(word_interner, AWordIsItsBytesWhateverFollowsIt) {
  const std::string letters = "abcdefghijklmnopq甲乙丙丁";
  std::string text;
  std::vector<std::pair<std::size_t, std::size_t>> places;  // start and length of each word
  for (int round = 0; round < 2; ++round) {
    for (std::size_t length = 1; length <= letters.size(); ++length) {
      places.emplace_back(text.size(), length);
      text += letters.substr(0, length);
      text += static_cast<char>('0' + (round * 7 + length) % 10);  // differs between rounds
    }
  }
  places.emplace_back(text.size(), 3);
  text += "abc";  // ends the text
  const auto bytes = std::make_unique<char[]>(text.size());
  std::memcpy(bytes.get(), text.data(), text.size());
  const std::string_view within(bytes.get(), text.size());
  std::vector<std::string_view> words;
  for (auto [start, length] : places) words.push_back(within.substr(start, length));

  std::vector<word_interner::id> ids(words.size()), apart(words.size());
  word_interner interner, without_text;
  interner.intern_all(words, ids, within);
  without_text.intern_all(words, apart);
  EXPECT_EQ(ids, apart);
  const std::size_t per_round = letters.size();
  ASSERT_EQ(interner.size(), per_round);
  for (std::size_t i = 0; i < per_round; ++i) {
    EXPECT_EQ(ids[i], i);
    EXPECT_EQ(ids[per_round + i], i) << words[i];
    EXPECT_EQ(interner.word(static_cast<word_interner::id>(i)), words[i]);
  }
  EXPECT_EQ(ids.back(), 2u);
}

// A short ranking is the head of the whole ranking, for every length, with and without words
// left out: counts that rise and fall with the order of first occurrence, with many ties.
TEST(word_counts, AnyTopIsTheHeadOfTheWholeRanking) {
  constexpr int kWords = 200;
  auto word = [](int i) { return "w" + std::to_string(i); };
  auto count = [](int i) { return (i * 7919) % 13 + 1; };
  std::string text;
  for (int i = 0; i < kWords; ++i) text += word(i) + " ";
  for (int round = 1; round < 13; ++round) {
    for (int i = kWords; i-- > 0;) {
      if (count(i) > round) text += word(i) + " ";
    }
  }
  word_counts counts;
  counts.add_words(text);
  const std::unordered_set<std::string> none, left_out = {"w3", "w16", "w29", "w199", "w0"};
  for (const auto* out : {&none, &left_out}) {
    const ranking all = counts.rank(0, *out);
    ASSERT_EQ(all.size(), kWords - (out == &none ? 0 : out->size()));
    for (std::size_t i = 1; i < all.size(); ++i) {
      ASSERT_TRUE(all[i - 1].count > all[i].count ||
                  (all[i - 1].count == all[i].count &&
                   std::stoi(all[i - 1].word.substr(1)) < std::stoi(all[i].word.substr(1))));
    }
    for (std::size_t top : {1, 2, 3, 10, 15, 16, 17, 50, 194, 195, 196, 199, 200, 201, 1000}) {
      SCOPED_TRACE(top);
      const ranking head(all.begin(), all.begin() + std::min(top, all.size()));
      EXPECT_EQ(counts.rank(top, *out), head);
    }
  }
}

TEST(word_tally, CountsItsWordsAndDistinctWords) {
  word_tally t;
  EXPECT_EQ(t.rank_top_10(), ranking{});
  t.add_words("xx yy xx 的");
  t.add_words("yy");
  EXPECT_EQ(t.words(), 4u);
  EXPECT_EQ(t.distinct_words(), 2u);
}

// Every word, the first one included, keeps its id through each growth of the word table: seen
// again, it is counted with its first occurrence.
TEST(word_tally, ManyDistinctWordsSurviveTableGrowth) {
  word_tally t;
  std::string text;
  for (int i = 0; i < 50000; ++i) text.append("w").append(std::to_string(i)).append(" ");
  t.add_words(text);
  t.add_words(text + "w49999 w777 w49999");
  EXPECT_EQ(t.distinct_words(), 50000u);
  ranking top = t.rank_top_10();
  ASSERT_EQ(top.size(), 10u);
  EXPECT_EQ(top[0], (ranking_entry{"w49999", 4}));
  EXPECT_EQ(top[1], (ranking_entry{"w777", 3}));
  EXPECT_EQ(top[2], (ranking_entry{"w0", 2}));
}

// Word number i: six letters that look random, so the words collide in a hash table as real ones
// do (numbered names like w1, w2 spread out too evenly to ever share a slot).
std::string word_number(std::uint64_t i) {
  std::uint64_t z = (i + 1) * 0x9E3779B97F4A7C15ull;  // splitmix64
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  std::string word;
  for (int k = 0; k < 6; ++k, z /= 26) word += static_cast<char>('a' + z % 26);
  return word;
}

// Words first .. first + count - 1, each once, then every fifth of them again.
std::string numbered_words(int first, int count) {
  std::string text;
  for (int i = first; i < first + count; ++i) text.append(word_number(i)).append(" ");
  for (int i = first; i < first + count; i += 5) text.append(word_number(i)).append(" ");
  return text;
}

// Everything a tally shows of itself.
struct tally_state {
  std::size_t words;
  std::size_t distinct_words;
  ranking top_10;
  bool operator==(const tally_state&) const = default;
};
tally_state state_of(const word_tally& t) {
  return {t.words(), t.distinct_words(), t.rank_top_10()};
}

// A press of many new words (the word table grows, and `b` gets a new chunk) fails at each of its
// allocations in turn; each time the tally must be exactly as before it, and must then count the
// press like a tally that never failed.
TEST(word_tally, AFailedAddLeavesTheTallyAsItWas) {
  const std::string earlier = numbered_words(0, 700);
  std::string filler;
  for (int i = 0; i < 261'000; ++i) filler += "aa ";
  const std::string press = numbered_words(500, 3000) + word_number(1) + " " + word_number(2);
  auto before_the_press = [&](word_tally& t) {
    t.add_words(earlier);
    t.add_words(filler);
  };
  word_tally reference;
  before_the_press(reference);
  const tally_state before = state_of(reference);
  reference.add_words(press);
  const tally_state after = state_of(reference);
  ASSERT_GT(after.words, id_sequence::kChunkIds);

  std::size_t failures = 0;
  for (std::size_t k = 0;; ++k) {
    word_tally t;
    before_the_press(t);
    {
      failing_allocation fail(k);
      try {
        t.add_words(press);
      } catch (const std::bad_alloc&) {
      }
      if (!allocation_failed()) break;
    }
    ++failures;
    ASSERT_EQ(state_of(t), before) << "after the failure of allocation " << k;
    t.add_words(press);
    ASSERT_EQ(state_of(t), after) << "a press after the failure of allocation " << k;
  }
  EXPECT_GE(failures, 8u);
}

TEST(word_tally, RollBackForgetsTheWordsOfLaterPresses) {
  word_tally t;
  t.add_words(numbered_words(0, 2000));
  const word_tally::checkpoint point = t.save();
  const tally_state before = state_of(t);
  // Many new words and many old ones, so the words forgotten sit amid the kept ones in the table.
  t.add_words(numbered_words(1000, 4000));
  t.roll_back(point);
  EXPECT_EQ(state_of(t), before);

  // Every kept word must still be found, and the forgotten ones come back as new.
  t.add_words(numbered_words(0, 6000));
  word_tally reference;
  reference.add_words(numbered_words(0, 2000));
  reference.add_words(numbered_words(0, 6000));
  EXPECT_EQ(state_of(t), state_of(reference));
}

// The process's mapped memory in KiB, read without allocating.
long mapped_kib() {
  char buffer[4096];
  int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  ssize_t n = fd >= 0 ? read(fd, buffer, sizeof buffer - 1) : -1;
  if (fd >= 0) close(fd);
  if (n <= 0) return -1;
  buffer[n] = '\0';
  const char* line = std::strstr(buffer, "VmSize:");
  return line ? std::strtol(line + 7, nullptr, 10) : -1;
}

// A text counted elsewhere and added as counts ranks as the same text added whole, among presses
// before and after it, simplified or traditional.
TEST(word_tally, WordsCountedElsewhereRankAsTheTextAddedWhole) {
  const std::string before = "北京和上海，上海。学生们学习。";
  const std::vector<std::string> texts = {"上海的学生和北京的学生学习中文，学习数学。上海上海。",
                                          "這個學生說，這個學習很重要。"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    word_tally whole, counted;
    whole.add_words(before);
    counted.add_words(before);
    whole.add_words(text);
    const text_cut how = counted.choice().of(text);
    word_counts elsewhere;
    cut_as(elsewhere, how);
    elsewhere.add_words(text);
    counted.add_counted(elsewhere, how);
    EXPECT_EQ(counted.words(), whole.words());
    EXPECT_EQ(counted.rank(0), whole.rank(0));
    whole.add_words(before);
    counted.add_words(before);
    EXPECT_EQ(counted.rank(0), whole.rank(0));
  }
}

// With stop words and merge groups, the tally ranks exactly as text_tally (cipin-cli's total)
// ranks the same texts with the same rules, also once a text was cut converted, where the rules
// hold by conversion; rules set later apply to the words counted before them.
TEST(word_tally, RulesRankAsTheCommandLinesTotal) {
  const std::vector<std::string> texts = {"上海的学生和北京的学生学习中文，学习数学。上海上海。",
                                          "這個學生說，這個學習很重要。我們學習。"};
  word_set stop = {"学习", "我们"};
  merge_table merge;
  const std::string_view group[] = {"学生", "同学"};
  ASSERT_EQ(merge.add_group(group, "merge.txt:1"), "");
  for (std::size_t converted = 0; converted < 2; ++converted) {
    SCOPED_TRACE(converted);
    text_tally reference({count_rule{}, stop, merge});
    word_tally t;
    for (std::size_t i = 0; i <= converted; ++i) {
      reference.add(texts[i]);
      t.add_words(texts[i]);
    }
    EXPECT_NE(t.rank(0), reference.top(0));
    t.set_rules(stop, merge);
    EXPECT_EQ(t.rank(0), reference.top(0));
    EXPECT_EQ(t.rank_top_10(), reference.top(10));
  }
}

// A choice made later cuts the texts added after it, with its user words; the words before stay.
TEST(word_tally, AChoiceCutsTheTextsAddedAfterIt) {
  user_words user;
  user.add("学生学习", std::nullopt, "");
  word_tally t;
  t.add_words("学生学习");
  t.set_choice(cut_choice(script::automatic, &user));
  t.add_words("学生学习");
  EXPECT_EQ(t.rank(0), (ranking{{"学生", 1}, {"学习", 1}, {"学生学习", 1}}));
}

// Merge groups that two words of which are one word converted are refused while the tally may
// cut converted, and the rules stay as they were.
TEST(word_tally, RulesThatConversionWouldConfuseAreRefused) {
  merge_table merge;
  const std::string_view inside[] = {"里面", "内部"};
  const std::string_view outside[] = {"裡面", "外部"};
  ASSERT_EQ(merge.add_group(inside, "m.txt:1"), "");
  ASSERT_EQ(merge.add_group(outside, "m.txt:2"), "");
  word_tally t;
  t.add_words("里面里面内部外部");
  EXPECT_THROW(t.set_rules({}, merge), std::invalid_argument);
  EXPECT_EQ(t.rank(0), (ranking{{"里面", 2}, {"内部", 1}, {"外部", 1}}));
  t.set_choice(cut_choice(script::simplified));
  t.set_rules({}, merge);
  EXPECT_EQ(t.rank(0), (ranking{{"里面", 3}, {"裡面", 1}}));
}

TEST(id_sequence, AFailedChunkLeavesNothingMapped) {
  id_sequence ids;
  for (std::uint32_t i = 0; i < id_sequence::kChunkIds; ++i) ids.push_back(i);
  const long before = mapped_kib();
  ASSERT_GT(before, 0);
  // Each try needs a new chunk and a larger list of chunks; the list is refused.
  for (int attempt = 0; attempt < 16; ++attempt) {
    failing_allocation fail(0);
    EXPECT_THROW(ids.push_back(7), std::bad_alloc);
  }
  EXPECT_EQ(ids.size(), id_sequence::kChunkIds);
  EXPECT_LT(mapped_kib() - before, 1024) << "a refused chunk stayed mapped";
  ids.push_back(7);
  EXPECT_EQ(ids.chunk(1)[0], 7u);
}

}  // namespace
}  // namespace cipin::testing
