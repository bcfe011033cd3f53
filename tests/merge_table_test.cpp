// Merge tables: groups read as a person writes them, mistakes named by file and line, and the
// ranking with each group counted as its canonical word.
#include "count/merge_table.h"
#include "text_io/line_splitter.h"
#include "text_io/merge_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printers.h"

namespace cipin {
namespace {

std::string add(merge_table& table, std::string_view text, const std::string& name = "m.txt") {
  memory_source source(text);
  return add_merge_file(source, name, table);
}

TEST(merge_table, ReadsGroupsAsAPersonWritesThem) {
  merge_table table;
  // A byte-order mark, CRLF, comments, blank lines, tabs and ideographic spaces.
  EXPECT_EQ(
      add(table,
          "\xEF\xBB\xBF# 三国\r\n诸葛亮 孔明\t卧龙\r\n\r\n刘备　玄德 # 字\r\n  # 只有注释\n关羽"),
      "");
  EXPECT_EQ(table.canonical("诸葛亮"), "诸葛亮");
  EXPECT_EQ(table.canonical("孔明"), "诸葛亮");
  EXPECT_EQ(table.canonical("卧龙"), "诸葛亮");
  EXPECT_EQ(table.canonical("玄德"), "刘备");
  EXPECT_EQ(table.canonical("关羽"), "关羽");
  EXPECT_EQ(table.canonical("字"), std::nullopt);
  EXPECT_EQ(table.canonical("#"), std::nullopt);
  EXPECT_EQ(table.canonical("曹操"), std::nullopt);
}

// Files as other systems and joined files leave them: a byte-order mark at the start of a later
// line (where an editor joined two files) is not part of its first word, and a CR alone ends a
// line as LF and CRLF do; the line numbers count each.
TEST(merge_table, LineEndsOfAnySystemAndMarksMidText) {
  const std::string texts[] = {
      "诸葛亮 孔明\n\xEF\xBB\xBF刘备 玄德\n诸葛亮 卧龙",
      "诸葛亮 孔明\r刘备 玄德\r诸葛亮 卧龙\r",
      "诸葛亮 孔明\r\n刘备 玄德\r诸葛亮 卧龙\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    merge_table table;
    EXPECT_EQ(add(table, text), "m.txt:3: 诸葛亮 is also in the group of m.txt:1");
    EXPECT_EQ(table.canonical("玄德"), "刘备");
    EXPECT_EQ(table.canonical("孔明"), "诸葛亮");
    EXPECT_EQ(table.canonical("\xEF\xBB\xBF刘备"), std::nullopt);
  }
}

// A CRLF split between the pieces a file is read in is one line end, wherever the cut falls.
TEST(merge_table, LineEndsSplitBetweenPieces) {
  for (std::size_t cut = 1; cut < 12; ++cut) {
    line_splitter lines(line_ends::any);
    std::vector<std::string> seen;
    const auto take = [&](std::string_view line, std::size_t number, std::size_t) {
      seen.push_back(std::to_string(number) + ":" + std::string(line));
      return std::string();
    };
    const std::string text = "ab\r\ncd\r\ref\n";
    EXPECT_EQ(lines.feed(std::string_view(text).substr(0, cut), take), "");
    EXPECT_EQ(lines.feed(std::string_view(text).substr(cut), take), "");
    EXPECT_EQ(lines.finish(take), "");
    EXPECT_EQ(seen, (std::vector<std::string>{"1:ab", "2:cd", "3:", "4:ef"})) << cut;
  }
}

TEST(merge_table, AWordInTwoGroupsNamesBothPlaces) {
  struct row {
    const char* what;
    std::vector<std::string> files;
    std::string error;
  };
  const row rows[] = {
      {"in one file",
       {"诸葛亮 孔明\n刘备 玄德\n卧龙 孔明\n"},
       "m0.txt:3: 孔明 is also in the group of m0.txt:1"},
      {"a canonical word as another's alias",
       {"诸葛亮 孔明\n孔明明 诸葛亮\n"},
       "m0.txt:2: 诸葛亮 is also in the group of m0.txt:1"},
      {"across files",
       {"诸葛亮 孔明\n", "\n\n卧龙 孔明"},
       "m1.txt:3: 孔明 is also in the group of m0.txt:1"},
      {"twice in its own group is no mistake", {"诸葛亮 孔明 孔明\n"}, ""},
      {"not UTF-8", {"诸葛亮 孔明\n\xFF"}, "m0.txt: invalid UTF-8 at byte 17"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    merge_table table;
    std::string error;
    for (std::size_t i = 0; i < r.files.size() && error.empty(); ++i) {
      error = add(table, r.files[i], "m" + std::to_string(i) + ".txt");
    }
    EXPECT_EQ(error, r.error);
  }
}

// The counts of `texts` counted one after another, as files are.
word_counts counted(const std::vector<std::string>& texts) {
  word_counts total;
  for (const std::string& text : texts) {
    word_counts file;
    file.add_words(text);
    total.merge(file);
  }
  return total;
}

TEST(merge_table, AGroupCountsAsOneWordFromItsEarliestMember) {
  merge_table table;
  ASSERT_EQ(add(table, "诸葛亮 孔明 卧龙\n刘备 玄德\n"), "");
  struct row {
    const char* what;
    std::vector<std::string> texts;
    word_set stop;
    ranking expected;
  };
  const row rows[] = {
      {"the sum of the members, first seen when any of them was",
       {"曹操和孔明。曹操说卧龙。诸葛亮来了。"},
       {},
       {{"诸葛亮", 3}, {"曹操", 2}}},
      // 孔明 (in the first file) is seen before 关羽; 诸葛亮 itself only in the second.
      {"ties across files go to the earliest member",
       {"孔明。关羽。", "关羽。诸葛亮。"},
       {},
       {{"诸葛亮", 2}, {"关羽", 2}}},
      {"a group whose canonical word is a stop word goes whole",
       {"孔明和关羽。卧龙。"},
       {"诸葛亮"},
       {{"关羽", 1}}},
      {"an alias that is a stop word still counts for its group",
       {"孔明和关羽。卧龙。"},
       {"孔明"},
       {{"诸葛亮", 2}, {"关羽", 1}}},
      {"a group none of whose members occurs is not ranked", {"关羽。"}, {}, {{"关羽", 1}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(rank_merged(counted(r.texts), 0, table, r.stop), r.expected);
  }
  // The top is taken after merging.
  EXPECT_EQ(rank_merged(counted({"关羽关羽。孔明。卧龙。诸葛亮。"}), 1, table, {}),
            (ranking{{"诸葛亮", 3}}));
}

}  // namespace
}  // namespace cipin
