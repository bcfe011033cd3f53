// new_word_counts: what it counts does not depend on how the text is cut into pieces, even where
// its table is pruned; files stay apart; a total travels as bytes and merges as files do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "analysis/corpus_cut.h"
#include "analysis/internal/new_word_table.h"
#include "analysis/new_words.h"

namespace cipin::testing {
namespace {

// A text of many lines, each a few sentences of names and words in changing company; names
// made of two characters of a pool, so that there are more strings than a small table holds.
std::string story(int lines) {
  static const char* const kPool[] = {"阿", "蕾", "莎", "贝", "克", "汉", "卡", "洛", "琳",
                                      "丁", "香", "诺", "米", "娅", "索", "菲", "拉", "图"};
  static const char* const kDid[] = {"来到学校", "看见了", "笑着说", "去了图书馆", "回家"};
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const auto name = [&](int k) {
      return std::string(kPool[(i * 7 + k) % 18]) + kPool[(i * 11 + 3 * k) % 18];
    };
    text += name(0) + kDid[(i * 7) % 5] + name(1);
    text += (i % 3 == 0) ? "。" : (i % 4 == 0) ? "去café" : "，然后";
    text += kDid[(i * 3) % 5];
    text += "\n";
  }
  return text;
}

// counted: `files` counted with their pieces cut after every `lines`-th line end, and after each
// é (a letter outside blocks: a token of its own, with no gap after it) (0: whole).
new_word_counts counted(const std::vector<std::string>& files, std::size_t lines,
                        std::size_t max_grams = new_word_counts::kDefaultMaxGrams) {
  new_word_counts counts(6, max_grams);
  corpus_cut total(new_word_counts::cut_options(), &counts);
  for (const std::string& text : files) {
    counts.start_file();
    std::size_t from = 0, seen = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const bool e_ends = lines != 0 && at > 0 && text.compare(at - 1, 2, "é") == 0;
      if (lines != 0 && ((text[at] == '\n' && ++seen % lines == 0) || e_ends)) {
        total.add_words(std::string_view(text).substr(from, at + 1 - from));
        from = at + 1;
      }
    }
    if (from < text.size()) total.add_words(std::string_view(text).substr(from));
    counts.end_file(true);
  }
  return counts;
}

TEST(new_word_counts, PiecesAndPruningLeaveNoMark) {
  const std::vector<std::string> files = {story(400), story(250)};
  for (const std::size_t max_grams : {new_word_counts::kDefaultMaxGrams, std::size_t{300}}) {
    const std::string whole = counted(files, 0, max_grams).serialize();
    for (const std::size_t lines : {1, 2, 7, 100}) {
      EXPECT_EQ(counted(files, lines, max_grams).serialize(), whole)
          << "pieces of " << lines << " lines, at most " << max_grams << " strings";
    }
  }
  const new_word_counts pruned = counted({files[0]}, 3, 300);
  EXPECT_GT(pruned.pruned_below(), 0u);
  EXPECT_LE(pruned.strings(), 300u);
  EXPECT_EQ(counted(files, 3).pruned_below(), 0u);
}

std::vector<std::string> words_of(const new_word_counts& counts) {
  std::vector<std::string> words;
  for (const new_word& w : rank_new_words(counts, {}, {.top = 0, .min_count = 1})) {
    words.push_back(w.word);
  }
  return words;
}

std::uint64_t count_of(const new_word_counts& counts, const std::string& word) {
  for (const new_word& w : rank_new_words(counts, {}, {.top = 0, .min_count = 1})) {
    if (w.word == word) return w.count;
  }
  return 0;
}

// The built-in dictionary lacks 洛琳娜; the HMM cuts it 洛|琳娜 at the start of a sentence and
// after 和 or 是, but guesses 找洛, 向洛 and 对洛 for words: half its occurrences are no string of
// whole tokens. Read a character at a time inside the guesses, every one counts.
TEST(new_word_counts, AWordTheHmmGuessedACharacterOffIsCountedWhereItStands) {
  std::string text;
  for (const char* sentence : {"我和洛琳娜说。", "就找洛琳娜了。", "是洛琳娜的。", "向洛琳娜说。",
                               "对洛琳娜笑。", "洛琳娜来了。"}) {
    text += std::string(sentence) + sentence;
  }
  new_word_counts marked;
  corpus_cut cut(new_word_counts::cut_options());
  marked.add_text(cut, cut_choice(), text);
  EXPECT_EQ(count_of(marked, "洛琳娜"), 12u);
  new_word_counts unmarked;
  corpus_cut plain;
  unmarked.add_text(plain, cut_choice(), text);
  EXPECT_EQ(count_of(unmarked, "洛琳娜"), 6u);
}

// What the HMM guessed: two Han characters or more that the dictionary lacks; no word of it, no
// single character, and no token of other characters however long.
TEST(corpus_cut, GuessedIsHanTheDictionaryLacks) {
  const corpus_cut cut(new_word_counts::cut_options());
  const std::pair<const char*, bool> cases[] = {
      {"向洛", true},    {"阿蕾莎来", true}, {"中国", false},   {"洛", false},
      {"Python", false}, {"café", false},    {"洛琳娜é", false}};
  for (const auto& [token, guessed] : cases) EXPECT_EQ(cut.guessed(token), guessed) << token;
}

// A string seen only inside one longer string is a fragment of it, and is left out: where the
// longer one's first or last token holds it (琳娜 of 洛|琳娜), and inside a name the HMM guessed
// whole (阿蕾 and 蕾莎 of 阿蕾莎). A string that adds to a word a token seen everywhere else (的)
// does not make the word a fragment: 卡洛琳 comes after 的 each time.
TEST(new_word_counts, FragmentsAreLeftOutButNotWordsAfterAFunctionWord) {
  std::string text;
  for (int i = 0; i < 2; ++i) {
    text += "我和洛琳娜说。是洛琳娜的。洛琳娜来了。";
    text += "是阿蕾莎的。我和阿蕾莎说。阿蕾莎来了。";
    text += "我看见的卡洛琳。你喜欢的卡洛琳来了。他们的卡洛琳说。";
  }
  for (int i = 0; i < 150; ++i) text += "好的。";
  new_word_counts counts;
  corpus_cut cut(new_word_counts::cut_options());
  counts.add_text(cut, cut_choice(), text);
  const std::vector<std::string> words = words_of(counts);
  const auto has = [&](const char* w) {
    return std::find(words.begin(), words.end(), w) != words.end();
  };
  for (const char* word : {"洛琳娜", "阿蕾莎", "卡洛琳"}) EXPECT_TRUE(has(word)) << word;
  for (const char* fragment : {"琳娜", "阿蕾", "蕾莎"}) EXPECT_FALSE(has(fragment)) << fragment;
}

// 你可以, 洛琳娜 and DNS域名 are each seen 40 times between the same neighbours: their cohesion
// and variety are equal. The HMM reads 你可以 as 你|可以 and 洛琳娜 as one word; it judges no
// string of other scripts.
TEST(rank_new_words, TheHmmsReadingRanksAPhraseBelowAWord) {
  const char* const around[] = {"我", "他", "她", "说", "去", "来", "看", "想", "要", "和"};
  std::string text;
  for (int i = 0; i < 40; ++i) {
    const std::string a = around[i % 10], b = around[(i * 3 + 1) % 10];
    text += a + "你可以" + b + "。" + b + "洛琳娜" + a + "。" + a + "DNS域名" + b + "。";
  }
  new_word_counts counts;
  corpus_cut cut(new_word_counts::cut_options());
  counts.add_text(cut, cut_choice(), text);
  const cut_choice choice;
  const std::vector<new_word> rows =
      rank_new_words(counts, dictionary_judge(choice, nullptr), {.top = 3, .min_count = 5});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].word, "你可以");
  for (const new_word& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(row.cohesion, 1.0);
    EXPECT_DOUBLE_EQ(row.score, std::min(row.left_variety, row.right_variety) * row.likeness);
    EXPECT_EQ(row.likeness == 1.0, row.word != "你可以");
  }
  EXPECT_LT(rows[2].likeness, 0.5);
}

TEST(new_word_counts, StringsNeverSpanFilesAndABadFileAddsNothing) {
  // 阿蕾 ends one file and 莎 begins the next: 阿蕾莎 is never seen.
  new_word_counts counts;
  corpus_cut cut(new_word_counts::cut_options());
  counts.add_text(cut, cut_choice(), "阿蕾");
  counts.add_text(cut, cut_choice(), "莎在");
  counts.start_file();
  corpus_cut total(new_word_counts::cut_options(), &counts);
  total.add_words("卡洛琳卡洛琳");
  counts.end_file(false);
  for (const std::string& w : words_of(counts)) {
    EXPECT_EQ(w.find("阿蕾莎"), std::string::npos) << w;
    EXPECT_EQ(w.find("卡洛"), std::string::npos) << w;
  }
}

TEST(new_word_counts, ATotalTravelsAsBytesAndMergesAsFilesDo) {
  const std::vector<std::string> files = {story(300), story(120)};
  const new_word_counts both = counted(files, 5);
  new_word_counts first = counted({files[0]}, 5);
  first.merge(new_word_counts::deserialize(counted({files[1]}, 9).serialize()));
  EXPECT_EQ(first.serialize(), both.serialize());
  EXPECT_THROW(new_word_counts::deserialize("not counts"), std::invalid_argument);
  std::string cut_short = both.serialize();
  cut_short.pop_back();
  EXPECT_THROW(new_word_counts::deserialize(cut_short), std::invalid_argument);
  // Cut short by a whole entry (a total of one string less an empty one), it says more strings
  // than it holds.
  new_word_counts one;
  corpus_cut cut(new_word_counts::cut_options());
  one.add_text(cut, cut_choice(), "甲");
  const std::size_t entry = one.serialize().size() - new_word_counts().serialize().size();
  std::string fewer = both.serialize();
  fewer.resize(fewer.size() - entry);
  EXPECT_THROW(new_word_counts::deserialize(fewer), std::invalid_argument);
  EXPECT_THROW(first.merge(new_word_counts(4)), std::invalid_argument);
  EXPECT_THROW(new_word_counts(1), std::invalid_argument);
  EXPECT_THROW(new_word_counts(9), std::invalid_argument);
}

// Bytes from elsewhere may be damaged on the way while still the right size. An entry that no
// counting makes is refused: the ranking reads a string's characters by its boundaries, and one
// said to be cut past its end read past the characters.
TEST(new_word_counts, ADamagedTotalIsRefusedNotRanked) {
  const std::string good = counted({story(60)}, 3).serialize();
  const std::size_t head = 8 + 3 * sizeof(std::uint64_t);
  ASSERT_GT(good.size(), head + 2 * sizeof(new_word_entry));
  const auto damaged =
      [&](const std::function<void(new_word_entry&, const new_word_entry&)>& change) {
        std::string bytes = good;
        new_word_entry e, next;
        std::memcpy(&e, bytes.data() + head, sizeof e);
        std::memcpy(&next, bytes.data() + head + sizeof e, sizeof next);
        change(e, next);
        std::memcpy(bytes.data() + head, &e, sizeof e);
        return bytes;
      };
  ASSERT_NO_THROW(rank_new_words(new_word_counts::deserialize(damaged([](auto&, auto&) {})), {},
                                 {.top = 0, .min_count = 1}));
  const char32_t seven[] = {U'甲', U'乙', U'丙', U'丁', U'戊', U'己', U'庚'};
  const char32_t surrogate[] = {U'甲', char32_t{0xD800}};
  const struct {
    const char* what;
    std::function<void(new_word_entry&, const new_word_entry&)> change;
  } cases[] = {
      {"cut past its end", [](auto& e, auto&) { e.boundaries[6] = e.count; }},
      {"cut more often than seen",
       [](auto& e, auto&) {
         e.key = new_word_key::of(std::u32string_view(U"甲乙"));
         e.boundaries[0] = e.count + 1;
       }},
      {"longer than the total's strings", [&](auto& e, auto&) { e.key = new_word_key::of(seven); }},
      {"of no character", [](auto& e, auto&) { e.key = new_word_key(); }},
      {"a character after the end", [](auto& e, auto&) { e.key.words[2] = 1; }},
      {"not a character", [&](auto& e, auto&) { e.key = new_word_key::of(surrogate); }},
      {"never seen", [](auto& e, auto&) { e = new_word_entry{.key = e.key}; }},
      {"at an edge more often than seen", [](auto& e, auto&) { e.left_edges = e.count + 1; }},
      {"the string after it", [](auto& e, const auto& next) { e.key = next.key; }},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(new_word_counts::deserialize(damaged(c.change)), std::invalid_argument) << c.what;
  }
}

}  // namespace
}  // namespace cipin::testing
