// Corpus analysis read a piece at a time: the concordance, collocates and n-grams of a text are
// those of the whole text however it is cut into pieces — pieces of one sentence, pieces of
// punctuation or whitespace alone, empty pieces — and across threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/collocates.h"
#include "analysis/concordance.h"
#include "analysis/corpus_cut.h"
#include "analysis/ngrams.h"
#include "count/parallel_pieces.h"
#include "printers.h"

namespace cipin::testing {
namespace {

// Words that start and end sentences, a gap at most pieces' edges, Latin words and numbers,
// pieces with no corpus token at all, and a run of 北京 split where its cut falls anyway: pieces
// that end between blocks always have whitespace or punctuation between them, and only such a
// split makes grams reach from one piece into the next.
const std::vector<std::string> kPieces = {"北京是首都。",
                                          "北京",
                                          "，",
                                          "北京欢迎你。",
                                          "",
                                          "……",
                                          "我们在北京",
                                          "\n",
                                          "北京北京。",
                                          "Python 3 北京。",
                                          "  ",
                                          "。",
                                          "上海和北京都是大城市",
                                          "。",
                                          "北京",
                                          "北京",
                                          "北京。\r\n",
                                          "北京"};

struct results {
  std::vector<std::string> lines;
  std::vector<collocate_row> near;
  ranking grams[3];  // 2, 3 and 6 tokens
  bool operator==(const results&) const = default;
};

// Reads `pieces` as one file through parallel_pieces on `threads` threads.
results read(const std::vector<std::string>& pieces, unsigned threads) {
  results r;
  concordance kwic(3, true, [&](concordance_line&& line) {
    std::string text =
        std::to_string(line.offset) + "|" + line.left + "|" + line.word + "|" + line.right + "|";
    for (const std::string& t : line.before) text += t + ",";
    text += "|";
    for (const std::string& t : line.after) text += t + ",";
    r.lines.push_back(text);
  });
  collocates near("北京", 2, 3);
  ngrams two(2), three(3), six(6);
  const auto each = [&](auto&& f) {
    f(corpus_cut_options{nullptr, "北京", false, 0}, kwic);
    f(corpus_cut_options{nullptr, "北京", true, 0}, near);
    f(corpus_cut_options{nullptr, "", false, 2}, two);
    f(corpus_cut_options{nullptr, "", false, 3}, three);
    f(corpus_cut_options{nullptr, "", false, 6}, six);
  };
  each([&](const corpus_cut_options& options, auto& reader) {
    if constexpr (requires { reader.start_file(0); }) {
      reader.start_file(0);
    } else {
      reader.start_file();
    }
    corpus_cut total(options, &reader);
    parallel_pieces<corpus_cut> cutter(threads, [&] { return corpus_cut(options); });
    for (std::string piece : pieces) cutter.add(piece, total);
    cutter.flush(total);
    if constexpr (requires { reader.end_file(); }) {
      reader.end_file();
    } else {
      reader.end_file(true);
    }
  });
  r.near = near.rank(association::ll, 1, 0);
  r.grams[0] = two.rank(0, 1);
  r.grams[1] = three.rank(0, 1);
  r.grams[2] = six.rank(0, 1);
  return r;
}

std::string joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const std::string& p : pieces) text += p;
  return text;
}

TEST(CorpusPieces, PiecesReadAsTheWholeTextOnAnyThreads) {
  const results whole = read({joined(kPieces)}, 1);
  ASSERT_EQ(whole.lines.size(), 12u);
  EXPECT_EQ(whole.lines[0], "0||北京|是首都||是,首都,北京,");
  // Tokens before and after from other pieces, across pieces of punctuation alone; a line end
  // of two characters shown as one space.
  EXPECT_EQ(whole.lines[2], "9|北京，|北京|欢迎你|北京,首都,是,|欢迎,你,我们,");
  EXPECT_EQ(whole.lines[11], "63|。 |北京||北京,北京,北京,|");
  for (const unsigned threads : {1u, 2u, 3u}) {
    EXPECT_EQ(read(kPieces, threads), whole) << threads << " threads";
  }
}

TEST(CorpusPieces, GramsNeverSpanPunctuationOrWhitespace) {
  const results r = read(kPieces, 2);
  for (const ranking& grams : r.grams) {
    for (const ranking_entry& e : grams) {
      for (const char* gap : {"。", "，", "\n", "  ", "…"}) {
        EXPECT_EQ(e.word.find(gap), std::string::npos) << e.word;
      }
    }
  }
  // 北京 北京 occurs where pieces meet with nothing between them: "北京" + "北京" + "北京。",
  // and inside "北京北京。".
  ASSERT_FALSE(r.grams[0].empty());
  EXPECT_EQ(r.grams[0][0], (ranking_entry{"北京 北京", 3}));
}

}  // namespace
}  // namespace cipin::testing
