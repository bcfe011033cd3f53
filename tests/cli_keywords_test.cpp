// cipin-cli's parts of speech and keywords: --tagged, --pos, --min-length, --keywords, --idf.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"

namespace cipin::testing {
namespace {

const std::string kCli = CIPIN_CLI;

TEST(cli_keywords, TaggedWritesPairsAndPosFiltersThem) {
  process_result all = run_process({kCli, "--tagged"}, "我来到北京清华大学，小明\n");
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.out,
            "[\"我\", \"r\"]\n[\"来到\", \"v\"]\n[\"北京\", \"ns\"]\n[\"清华大学\", \"nt\"]\n"
            "[\"，\", \"x\"]\n[\"小明\", \"nr\"]\n[\"\\n\", \"x\"]\n");
  process_result names =
      run_process({kCli, "--tagged", "--pos", "nr,ns"}, "我来到北京清华大学，小明");
  EXPECT_EQ(names.out, "[\"北京\", \"ns\"]\n[\"小明\", \"nr\"]\n");
}

// --pos keeps the words of the tags named, a prefix with *; --min-length 1 lets characters
// count, and never a space or a punctuation mark.
TEST(cli_keywords, PosAndMinLengthChooseWhatCounts) {
  // The reference tags 和小红 as one name.
  const std::string text = "我来到北京清华大学，小明和小红在北京。我和你，他与她在北京。";
  auto count = [&](std::vector<std::string> args) {
    args.insert(args.begin(), kCli);
    args.insert(args.end(), {"--format", "tsv", "--top", "0"});
    return run_process(args, text);
  };
  EXPECT_EQ(count({"--pos", "nr"}).out, "小明\t1\n和小红\t1\n");
  EXPECT_EQ(count({"--pos", "n*"}).out, "北京\t3\n清华大学\t1\n小明\t1\n和小红\t1\n");
  EXPECT_EQ(count({"--pos", "ns,nt"}).out, "北京\t3\n清华大学\t1\n");
  // Blanks around the commas, as people write lists.
  EXPECT_EQ(count({"--pos", " ns , nt"}).out, "北京\t3\n清华大学\t1\n");
  EXPECT_EQ(count({"--min-length", "1", "--pos", "r,c"}).out,
            "我\t2\n和\t1\n你\t1\n他\t1\n她\t1\n");
  EXPECT_EQ(count({"--min-length", "3"}).out, "清华大学\t1\n和小红\t1\n");
  EXPECT_EQ(run_process({kCli, "--min-length=1", "--format", "tsv"}, "天 天。, 地").out,
            "天\t2\n地\t1\n");
  // A combining mark alone is no letter or number: it never counts.
  EXPECT_EQ(run_process({kCli, "--min-length=1", "--format", "tsv"}, "天 \u0301 地 a\u0301").out,
            "天\t1\n地\t1\na\u0301\t1\n");
}

// Keywords in every format: word, weight (as Python writes it) and count; --top is 20 unless
// given; each file adds to what the keywords are taken over.
TEST(cli_keywords, KeywordsInEveryFormat) {
  const std::string text = "小明硕士毕业于中国科学院计算所，后在日本京都大学深造";
  EXPECT_EQ(run_process({kCli, "--keywords", "tfidf", "--top", "2"}, text).out,
            "[('日本京都大学', 1.8867900673428573), ('计算所', 1.6719218678)]\n"
            "['日本京都大学', '计算所']\n['1', '1']\n");
  EXPECT_EQ(run_process({kCli, "--keywords=tfidf", "--top=2", "--format", "csv"}, text).out,
            "\xEF\xBB\xBF日本京都大学,1.8867900673428573,1\r\n计算所,1.6719218678,1\r\n");
  EXPECT_EQ(
      run_process({kCli, "--keywords", "textrank", "--top", "2", "--format", "json"}, text).out,
      "[{\"word\": \"计算所\", \"weight\": 1.0, \"count\": 1}, "
      "{\"word\": \"硕士\", \"weight\": 0.6549535138309217, \"count\": 1}]\n");
  std::string many;
  for (int i = 0; i < 30; ++i)
    many += "词" + std::string(1, static_cast<char>('a' + i % 26)) +
            std::string(1, static_cast<char>('a' + i / 26)) + " ";
  const std::string rows = run_process({kCli, "--keywords", "tfidf", "--format", "tsv"}, many).out;
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 20);

  temp_dir dir;
  write_file(dir.file("a.txt"), "北京");
  write_file(dir.file("b.txt"), "来到");
  write_file(dir.file("ab.txt"), "北京来到");
  // TextRank's pairs stay within a file: two files of one word each join nothing.
  EXPECT_EQ(run_process({kCli, "--keywords", "textrank", "--format", "tsv", "a.txt", "b.txt"}, "",
                        dir.path())
                .out,
            "\n");
  EXPECT_EQ(
      run_process({kCli, "--keywords", "textrank", "--format", "tsv", "ab.txt"}, "", dir.path())
          .out,
      "来到\t1.0\t1\n北京\t0.9961264494011037\t1\n");
  EXPECT_EQ(run_process({kCli, "--keywords", "tfidf", "--format", "tsv", "a.txt", "a.txt"}, "",
                        dir.path())
                .out,
            "北京\t4.66740230872\t1\n\n北京\t4.66740230872\t2\n");
}

// A user dictionary's tags choose what --pos counts; keyword stop words from a file match any
// case of a word.
TEST(cli_keywords, UserTagsAndStopWordsApply) {
  temp_dir dir;
  write_file(dir.file("names.txt"), "诸葛孔明 nr\n卧龙岗 ns\n");
  write_file(dir.file("stop.txt"), "zeta\n");
  write_file(dir.file("a.txt"), "诸葛孔明住在卧龙岗。诸葛孔明说，Zeta ZETA alpha。");
  EXPECT_EQ(run_process({kCli, "--dict", "names.txt", "--pos", "nr,ns", "--format", "tsv", "a.txt"},
                        "", dir.path())
                .out,
            "诸葛孔明\t2\n卧龙岗\t1\n");
  const std::string rows = run_process({kCli, "--keywords", "tfidf", "--stopwords", "stop.txt",
                                        "--format", "tsv", "--top", "0", "a.txt"},
                                       "", dir.path())
                               .out;
  EXPECT_EQ(rows.find("Zeta"), std::string::npos) << rows;
  EXPECT_EQ(rows.find("ZETA"), std::string::npos) << rows;
  EXPECT_NE(rows.find("alpha\t"), std::string::npos) << rows;
}

TEST(cli_keywords, AnIdfTableOfOnesOwn) {
  temp_dir dir;
  // A word listed twice keeps its last value; the median of 1, 3 and 5 is 3.
  write_file(dir.file("idf.txt"), "北京 1\n上海 9\n\n上海 5.0\n广州 3e0\n");
  write_file(dir.file("text.txt"), "北京上海深圳深圳");
  process_result r =
      run_process({kCli, "--keywords", "tfidf", "--idf", "idf.txt", "--format", "tsv", "text.txt"},
                  "", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "深圳\t1.5\t2\n上海\t1.25\t1\n北京\t0.25\t1\n");
  write_file(dir.file("bad.txt"), "北京 1\n上海\n");
  process_result bad =
      run_process({kCli, "--keywords", "tfidf", "--idf", "bad.txt", "text.txt"}, "", dir.path());
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "cipin-cli: bad.txt:2: expected \"word idf\"\n");
  process_result missing =
      run_process({kCli, "--keywords", "tfidf", "--idf", "none.txt", "text.txt"}, "", dir.path());
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "cipin-cli: none.txt: No such file or directory\n");
}

// About 11 MB: on two threads, three pieces, with words and pairs across the cuts.
TEST(cli_keywords, EveryModeIsTheSameOnAnyThreads) {
  temp_dir dir;
  std::string text;
  for (int i = 0; i < 100'000; ++i) {
    text += "小明硕士毕业于中国科学院计算所，后在日本京都大学深造。";
    text += i % 7 ? "北京的清华大学很美。\n" : "孔明和刘备说话，关羽来了。\n";
  }
  write_file(dir.file("long.txt"), text);
  for (std::vector<std::string> mode : {std::vector<std::string>{"--pos", "n*"},
                                        {"--min-length", "1"},
                                        {"--keywords", "tfidf"},
                                        {"--keywords", "tfidf", "--pos", "nr,ns"},
                                        {"--keywords", "textrank"}}) {
    auto run = [&](const char* threads) {
      std::vector<std::string> args = {kCli, threads, "--format", "tsv", "--top", "0"};
      args.insert(args.end(), mode.begin(), mode.end());
      args.push_back("long.txt");
      return run_process(args, "", dir.path());
    };
    const process_result one = run("-j1");
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_NE(one.out, "");
    EXPECT_EQ(one.out, run("-j2").out) << mode[1];
  }
}

TEST(cli_keywords, MistakesAreUsageErrors) {
  struct row {
    std::vector<std::string> args;
    std::string message;
  };
  for (const row& r : {
           row{{"--idf", "idf.txt"}, "--idf is for --keywords tfidf"},
           row{{"--keywords", "textrank", "--idf", "idf.txt"}, "--idf is for --keywords tfidf"},
           row{{"--keywords", "tfidf", "--merge", "m.txt"}, "--merge does not apply to --keywords"},
           row{{"--keywords", "lda"}, "--keywords needs tfidf or textrank"},
           row{{"--min-length", "0"}, "--min-length needs a number from 1 to 255"},
           row{{"--pos", ","}, "--pos needs tags of lower-case letters (n, nr, v, n*), not ,"},
           // Tags no token can have: they would rank nothing, with status 0.
           row{{"--pos", "N"}, "--pos needs tags of lower-case letters (n, nr, v, n*), not N"},
           row{{"--pos", "nr,NR"},
               "--pos needs tags of lower-case letters (n, nr, v, n*), not nr,NR"},
           row{{"--pos", "名词"},
               "--pos needs tags of lower-case letters (n, nr, v, n*), not 名词"},
           row{{"--pos", "**"}, "--pos needs tags of lower-case letters (n, nr, v, n*), not **"},
           row{{"--pos", "*n"}, "--pos needs tags of lower-case letters (n, nr, v, n*), not *n"},
           row{{"--tokens", "--pos", "n"},
               "--tokens writes every token: --pos does not apply to it"},
           row{{"--tagged", "--keywords", "tfidf"},
               "--tagged writes every token: --keywords does not apply to it"},
       }) {
    std::vector<std::string> argv = {kCli};
    argv.insert(argv.end(), r.args.begin(), r.args.end());
    process_result p = run_process(argv, "北京");
    EXPECT_EQ(p.status, 2) << r.message;
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err.substr(0, p.err.find('\n')), "cipin-cli: " + r.message);
  }
}

}  // namespace
}  // namespace cipin::testing
