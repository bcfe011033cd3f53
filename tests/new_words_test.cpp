// new_word_counts: what it counts does not depend on how the text is cut into pieces, even where
// its table is pruned; files stay apart; a total travels as bytes and merges as files do.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/corpus_cut.h"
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
  corpus_cut total({}, &counts);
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

TEST(new_word_counts, StringsNeverSpanFilesAndABadFileAddsNothing) {
  // 阿蕾 ends one file and 莎 begins the next: 阿蕾莎 is never seen.
  new_word_counts counts;
  corpus_cut cut;
  counts.add_text(cut, cut_choice(), "阿蕾");
  counts.add_text(cut, cut_choice(), "莎在");
  counts.start_file();
  corpus_cut total({}, &counts);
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
  corpus_cut cut;
  one.add_text(cut, cut_choice(), "甲");
  const std::size_t entry = one.serialize().size() - new_word_counts().serialize().size();
  std::string fewer = both.serialize();
  fewer.resize(fewer.size() - entry);
  EXPECT_THROW(new_word_counts::deserialize(fewer), std::invalid_argument);
  EXPECT_THROW(first.merge(new_word_counts(4)), std::invalid_argument);
  EXPECT_THROW(new_word_counts(1), std::invalid_argument);
  EXPECT_THROW(new_word_counts(9), std::invalid_argument);
}

}  // namespace
}  // namespace cipin::testing
