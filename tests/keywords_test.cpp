// Keywords: TF-IDF and TextRank weights pinned from the reference, its tie and stop-word rules,
// and the way weights are written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "count/keywords.h"
#include "count/word_counts.h"
#include "formats/ranking_formats.h"
#include "segment/segmenter.h"

namespace cipin {

inline void PrintTo(const keyword_entry& e, std::ostream* os) {
  *os << "(" << e.word << ", " << e.weight << ", " << e.count << ")";
}

namespace testing {
namespace {

keyword_ranking tfidf(std::string_view text, count_rule rule = {},
                      const std::unordered_set<std::string>& stop = {}) {
  word_counts counts(model::builtin(), nullptr, std::move(rule));
  counts.add_words(text);
  return rank_tfidf(counts, 0, builtin_idf, stop);
}

keyword_ranking textrank(const std::vector<std::string_view>& texts, count_rule rule = {}) {
  const std::unordered_set<std::string> stop;
  textrank_graph graph(std::move(rule), &stop);
  segmenter seg;
  for (std::string_view text : texts) {
    seg.segment_tagged(text, [&](std::string_view t, std::string_view g) { graph.add(t, g); });
    graph.end_text();
  }
  return graph.rank(0);
}

TEST(keywords, TfidfWeightsAreTheReferences) {
  const keyword_ranking expected = {
      {"日本京都大学", 1.8867900673428573, 1}, {"计算所", 1.6719218678, 1},
      {"小明", 1.589726989957143, 1},          {"深造", 1.2983561852285714, 1},
      {"硕士", 1.2671771043685713, 1},         {"中国科学院", 1.098295936602857, 1},
      {"毕业", 0.8902356233414286, 1}};
  EXPECT_EQ(tfidf("小明硕士毕业于中国科学院计算所，后在日本京都大学深造"), expected);
  // Counts weigh in; words the table lacks take its median.
  EXPECT_EQ(tfidf("他们说婷婷好，婷婷也说他们好。咪咪来了，咪咪走了。"),
            (keyword_ranking{{"咪咪", 4.097079913166667, 2},
                             {"婷婷", 3.3501766834333337, 2},
                             {"他们", 1.17009954199, 2}}));
}

// Equal weights keep the order of first occurrence; stop words are matched in lower case, the
// reference's own and the user's; a word whose lower case only looks like one is kept.
TEST(keywords, TiesAndStopWords) {
  EXPECT_EQ(tfidf("zeta alpha zeta alpha The THE Which"),
            (keyword_ranking{{"zeta", 5.97738375145, 2}, {"alpha", 5.97738375145, 2}}));
  const keyword_ranking with_user_stop = tfidf("Zeta alpha zeta", {}, {"zeta"});
  ASSERT_EQ(with_user_stop.size(), 1u);
  EXPECT_EQ(with_user_stop[0].word, "alpha");
  const std::unordered_set<std::string> none;
  EXPECT_TRUE(is_keyword_stop_word("WITH", none));
  EXPECT_FALSE(is_keyword_stop_word("İT", none));  // lower case: i, a combining dot, t
  EXPECT_TRUE(is_keyword_stop_word("Ärger", {"ärger"}));
  // A lower case longer than the word: five İ become five i with a combining dot.
  EXPECT_TRUE(is_keyword_stop_word("İİİİİ", {"i\u0307i\u0307i\u0307i\u0307i\u0307"}));
}

TEST(keywords, TfidfWithTagsCountsOnlyThose) {
  count_rule nouns;
  nouns.tags = {{"n", true}};
  // The reference's allowPOS with every tag that begins with n.
  EXPECT_EQ(tfidf("小明硕士毕业于中国科学院计算所，后在日本京都大学深造", nouns),
            (keyword_ranking{{"日本京都大学", 2.2012550785666667, 1},
                             {"计算所", 1.9505755124333335, 1},
                             {"小明", 1.8546814882833333, 1},
                             {"硕士", 1.47837328843, 1},
                             {"中国科学院", 1.2813452593699999, 1},
                             {"毕业", 1.0386082272316666, 1}}));
}

TEST(keywords, TextrankWeightsAreTheReferences) {
  EXPECT_EQ(textrank({"小明硕士毕业于中国科学院计算所，后在日本京都大学深造"}),
            (keyword_ranking{{"计算所", 1.0, 1},
                             {"硕士", 0.6549535138309217, 1},
                             {"毕业", 0.6521206639739655, 1},
                             {"深造", 0.3607660567403584, 1}}));
  EXPECT_EQ(textrank({"我来到北京清华大学，北京的清华大学很美，我爱北京"}),
            (keyword_ranking{{"北京", 1.0, 3}, {"来到", 0.5197870104026564, 1}}));
  count_rule tags;
  tags.tags = {{"n"}, {"v"}, {"vn"}};
  EXPECT_EQ(
      textrank({"人民 团结 人民 团结 国家 发展"}, tags),
      (keyword_ranking{
          {"人民", 1.0, 2}, {"国家", 0.7718873286908111, 1}, {"发展", 0.420601280888771, 1}}));
}

// Pairs never span two texts; texts ranked together are a graph of their pairs.
TEST(keywords, TextrankPairsStayInTheirText) {
  EXPECT_EQ(textrank({"北京", "来到"}), keyword_ranking{});
  EXPECT_EQ(textrank({"北京来到"}).size(), 2u);
  const std::unordered_set<std::string> stop;
  textrank_graph whole({}, &stop), first({}, &stop), second({}, &stop);
  segmenter seg;
  auto feed = [&](textrank_graph& g, std::string_view text) {
    seg.segment_tagged(text, [&](std::string_view t, std::string_view tag) { g.add(t, tag); });
    g.end_text();
  };
  feed(whole, "我来到北京清华大学");
  feed(whole, "北京的清华大学很美，我爱北京");
  feed(first, "我来到北京清华大学");
  feed(second, "北京的清华大学很美，我爱北京");
  first.merge(second);
  EXPECT_EQ(first.rank(0), whole.rank(0));
}

// A text cut into pieces anywhere between blocks, each piece's graph merged in order, ranks as
// the whole text: the pairs across the cuts are found, in the reference's order, also when a
// piece holds fewer tokens than a window.
TEST(keywords, TextrankPiecesMergeAsTheWholeText) {
  const std::string text =
      "我来到北京清华大学，北京的清华大学很美，我爱北京。人民，团结，国家，发展，人民团结国家发展，"
      "小明硕士毕业于中国科学院计算所，后在日本京都大学深造，北京大学，清华大学，人民大学。";
  std::vector<std::size_t> cuts = {0};
  for (std::size_t at = text.find("，"); at != std::string::npos; at = text.find("，", at + 1)) {
    cuts.push_back(at);
  }
  cuts.push_back(text.size());
  textrank_graph whole;
  whole.add_words(text);
  whole.end_text();
  const keyword_ranking expected = whole.rank(0);
  ASSERT_GT(expected.size(), 5u);
  // Every way of grouping the clauses into pieces of 1 to 3.
  for (std::size_t step = 1; step <= 3; ++step) {
    for (std::size_t offset = 0; offset < step; ++offset) {
      textrank_graph total, piece;
      std::size_t begin = 0;
      for (std::size_t k = offset; k < cuts.size(); k += step) {
        const std::size_t end = k + step < cuts.size() ? cuts[k] : text.size();
        if (end <= begin) continue;
        piece.clear();
        piece.add_words(std::string_view(text).substr(begin, end - begin));
        total.merge(piece);
        begin = end;
      }
      piece.clear();
      piece.add_words(std::string_view(text).substr(begin));
      total.merge(piece);
      total.end_text();
      EXPECT_EQ(total.rank(0), expected) << "pieces of " << step << " from " << offset;
    }
  }
}

TEST(keywords, WeightsAreWrittenAsPythonWritesThem) {
  struct row {
    double value;
    const char* text;
  };
  for (const row& r : {row{1.0, "1.0"}, row{0.5, "0.5"},
                       row{1.8867900673428573, "1.8867900673428573"}, row{0.0001, "0.0001"},
                       row{0.00001, "1e-05"}, row{123456789012345680.0, "1.2345678901234568e+17"},
                       row{1e16, "1e+16"}, row{9999999999999998.0, "9999999999999998.0"},
                       row{-2.5, "-2.5"}, row{0.0, "0.0"}, row{1.5e-300, "1.5e-300"}}) {
    std::string out;
    append_double(out, r.value);
    EXPECT_EQ(out, r.text);
  }
}

}  // namespace
}  // namespace testing
}  // namespace cipin
