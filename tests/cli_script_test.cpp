// cipin-cli on traditional Chinese: cut as OpenCC converts it, every word reported as the file
// spells it, and every mode, rule and option following.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "run_process.h"

namespace cipin::testing {
namespace {

const std::string kCli = CIPIN_CLI;

// A traditional text and its conversion by OpenCC's t2s.
constexpr std::string_view kTraditional =
    "我們在臺灣的軟體公司裡面工作。一個軟體工程師說，軟體的檔案都在裏面。臺灣的軟體很有名。\n";
constexpr std::string_view kConverted =
    "我们在台湾的软体公司里面工作。一个软体工程师说，软体的档案都在里面。台湾的软体很有名。\n";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The traditional text counts as its conversion does, each word spelt as in the text: 裡面 and
// 裏面 stay apart (both 里面 converted), and cut as it stands the text would lose 臺灣 to 灣的.
TEST(cli_script, TraditionalTextCountsAsItsConversionSpeltAsWritten) {
  const process_result traditional =
      run_process({kCli, "--format", "tsv", "--top", "0"}, kTraditional);
  EXPECT_EQ(traditional.status, 0);
  EXPECT_EQ(traditional.out,
            "軟體\t4\n臺灣\t2\n我們\t1\n公司\t1\n裡面\t1\n工作\t1\n一個\t1\n工程師\t1\n"
            "檔案\t1\n裏面\t1\n有名\t1\n");
  EXPECT_EQ(traditional.err,
            "cipin-cli: standard input: cut as traditional Chinese (OpenCC t2s)\n");
  const process_result converted = run_process({kCli, "--format", "tsv", "--top", "0"}, kConverted);
  EXPECT_EQ(converted.out,
            "软体\t4\n台湾\t2\n里面\t2\n我们\t1\n公司\t1\n工作\t1\n一个\t1\n工程师\t1\n"
            "档案\t1\n有名\t1\n");
  EXPECT_EQ(converted.err, "");
  const process_result as_it_stands =
      run_process({kCli, "--format", "tsv", "--top", "3", "--script", "simplified"}, kTraditional);
  EXPECT_EQ(as_it_stands.out, "軟體\t4\n灣的\t2\n我們\t1\n");
  EXPECT_EQ(as_it_stands.err, "");
}

// Stop words, merge groups and user words hold by conversion: a simplified list serves a
// traditional text, and a traditional dictionary does too.
TEST(cli_script, RulesHoldByConversion) {
  temp_dir dir;
  write_file(dir.file("stop.txt"), "里面\n工作\n");
  write_file(dir.file("merge.txt"), "软件 软体 软体工程师\n");
  write_file(dir.file("dict.txt"), "軟體公司 100 nt\n");
  write_file(dir.file("t.txt"), kTraditional);
  const process_result r = run_process({kCli, "--format", "tsv", "--top", "0", "--stopwords",
                                        "stop.txt", "--merge", "merge.txt", "t.txt"},
                                       "", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "软件\t4\n臺灣\t2\n我們\t1\n公司\t1\n一個\t1\n工程師\t1\n檔案\t1\n有名\t1\n");
  const process_result user = run_process(
      {kCli, "--format", "tsv", "--top", "2", "--dict", "dict.txt", "t.txt"}, "", dir.path());
  EXPECT_EQ(user.out, "軟體\t3\n臺灣\t2\n");
  const process_result user_words = run_process(
      {kCli, "--format", "tsv", "--top", "0", "--dict", "dict.txt", "t.txt"}, "", dir.path());
  EXPECT_NE(user_words.out.find("軟體公司\t1\n"), std::string::npos) << user_words.out;
  // The same dictionary on the simplified text, as it stands there: no word of it matches.
  write_file(dir.file("s.txt"), kConverted);
  const process_result simplified = run_process(
      {kCli, "--format", "tsv", "--top", "0", "--dict", "dict.txt", "s.txt"}, "", dir.path());
  EXPECT_EQ(simplified.out.find("公司\t1\n") != std::string::npos, true) << simplified.out;
}

// Which script cuts a file: --script names it, or auto decides for each file; the regional
// tables cut otherwise than t2s where their variants differ.
TEST(cli_script, ScriptOptionChoosesTheTables) {
  struct cut {
    std::string_view text;
    std::string_view script;
    std::string_view tokens;
    std::string_view note;
  };
  for (const cut& c : {
           cut{"睪丸", "traditional", "\"睪\"\n\"丸\"\n", "traditional Chinese (OpenCC t2s)"},
           cut{"睪丸", "tw", "\"睪丸\"\n", "traditional Chinese of Taiwan (OpenCC tw2s)"},
           cut{"衞生間", "traditional", "\"衞\"\n\"生\"\n\"間\"\n",
               "traditional Chinese (OpenCC t2s)"},
           cut{"衞生間", "hk", "\"衞生間\"\n", "traditional Chinese of Hong Kong (OpenCC hk2s)"},
           cut{"在屋簷下", "tw", "\"在\"\n\"屋簷下\"\n",
               "traditional Chinese of Taiwan (OpenCC tw2s)"},
           cut{"臺灣", "simplified", "\"臺\"\n\"灣\"\n", ""},
           cut{"臺灣", "auto", "\"臺灣\"\n", "traditional Chinese (OpenCC t2s)"},
       }) {
    SCOPED_TRACE(std::string(c.text) + " " + std::string(c.script));
    const process_result r =
        run_process({kCli, "--tokens", "--script", std::string(c.script)}, c.text);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.tokens);
    EXPECT_EQ(r.err, c.note.empty()
                         ? ""
                         : "cipin-cli: standard input: cut as " + std::string(c.note) + "\n");
  }
  const process_result wrong = run_process({kCli, "--script", "classical"}, "");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(lines_of(wrong.err).front(),
            "cipin-cli: --script needs auto, simplified, traditional, tw or hk");
}

TEST(cli_script, AutoDecidesForEachFile) {
  temp_dir dir;
  write_file(dir.file("s.txt"), kConverted);
  write_file(dir.file("t.txt"), kTraditional);
  const process_result r =
      run_process({kCli, "--format", "tsv", "--top", "3", "s.txt", "t.txt"}, "", dir.path());
  EXPECT_EQ(r.out, "软体\t4\n台湾\t2\n里面\t2\n\n软体\t4\n軟體\t4\n台湾\t2\n");
  EXPECT_EQ(r.err, "cipin-cli: t.txt: cut as traditional Chinese (OpenCC t2s)\n");
}

// --tagged tags each token by its conversion; --tokens and --tagged give the text's spelling.
TEST(cli_script, TagsComeFromTheConvertedWords) {
  const process_result traditional = run_process({kCli, "--tagged"}, "臺灣的軟體公司");
  const process_result converted = run_process({kCli, "--tagged"}, "台湾的软体公司");
  EXPECT_EQ(traditional.out,
            "[\"臺灣\", \"ns\"]\n[\"的\", \"uj\"]\n[\"軟體\", \"n\"]\n"
            "[\"公司\", \"n\"]\n");
  EXPECT_EQ(converted.out,
            "[\"台湾\", \"ns\"]\n[\"的\", \"uj\"]\n[\"软体\", \"n\"]\n"
            "[\"公司\", \"n\"]\n");
  const process_result pos = run_process({kCli, "--pos", "ns", "--format", "tsv"}, kTraditional);
  EXPECT_EQ(pos.out, "臺灣\t2\n");
}

// TF-IDF weighs a word by the idf of its conversion: where each word has one spelling, the
// weights of the traditional text are those of its conversion. TextRank keeps the text's
// spelling and the stop words by conversion.
TEST(cli_script, KeywordsWeighTheConversion) {
  std::string one_spelling(kTraditional);
  one_spelling.replace(one_spelling.find("裏面"), std::string_view("裏面").size(), "裡面");
  const auto weights = [](const std::string& rows) {
    std::vector<std::string> out;
    for (const std::string& line : lines_of(rows)) out.push_back(line.substr(line.find('\t')));
    return out;
  };
  const process_result traditional =
      run_process({kCli, "--keywords", "tfidf", "--format", "tsv"}, one_spelling);
  const process_result converted =
      run_process({kCli, "--keywords", "tfidf", "--format", "tsv"}, kConverted);
  ASSERT_FALSE(traditional.out.empty());
  EXPECT_EQ(weights(traditional.out), weights(converted.out));
  EXPECT_EQ(lines_of(traditional.out).front().substr(0, 6), "軟體");
  temp_dir dir;
  write_file(dir.file("stop.txt"), "软体\n");
  const process_result textrank =
      run_process({kCli, "--keywords", "textrank", "--format", "tsv", "--stopwords", "stop.txt"},
                  kTraditional, dir.path());
  EXPECT_EQ(textrank.status, 0);
  EXPECT_NE(textrank.out.find("臺灣\t"), std::string::npos) << textrank.out;
  EXPECT_EQ(textrank.out.find("軟體"), std::string::npos) << textrank.out;
}

// Pieces are converted on their own on every thread: the counts of the traditional manual
// pages are the same on one thread and on three.
TEST(cli_script, ThreadsCountTraditionalTextAsOne) {
  std::ifstream in(CIPIN_BENCH_TEXT_TW);
  if (!in) GTEST_SKIP() << "no traditional benchmark text: build bench_text_tw";
  const process_result one =
      run_process({kCli, "-j", "1", "--format", "tsv", "--top", "0", CIPIN_BENCH_TEXT_TW});
  const process_result three =
      run_process({kCli, "-j", "3", "--format", "tsv", "--top", "0", CIPIN_BENCH_TEXT_TW});
  EXPECT_EQ(one.status, 0);
  EXPECT_TRUE(one.out == three.out);  // not printed: megabytes
  EXPECT_NE(one.out.find("\n一個\t"), std::string::npos);
  EXPECT_EQ(one.out.find("\n一个\t"), std::string::npos);
}

}  // namespace
}  // namespace cipin::testing
