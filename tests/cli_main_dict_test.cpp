// cipin-cli --main-dict: every mode cuts by the user's dictionary instead of the built-in one, on
// any number of threads, traditional text included, with user words on top; a bad dictionary is
// one line and status 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_process.h"

namespace cipin::testing {
namespace {

const std::string kCli = CIPIN_CLI;

// 在北京 is no word of the built-in dictionary, which cuts 我/在/北京/读书.
constexpr std::string_view kDictionary = "在北京 100 ns\n读书 50 v\n我 50 r\n北京 10 ns\n在 10 p\n";

struct main_dict_run {
  temp_dir dir;
  main_dict_run() {
    write_file(dir.file("d.txt"), kDictionary);
    write_file(dir.file("a.txt"), "我在北京读书。我在北京读书。\n");
    write_file(dir.file("tw.txt"), "我在北京讀書。我在北京讀書。\n");
    write_file(dir.file("user.txt"), "我在 100000\n");
  }
  process_result run(std::vector<std::string> args) const {
    args.insert(args.begin(), kCli);
    return run_process(args, "", dir.path(), {"XDG_CACHE_HOME=" + dir.file("cache")});
  }
};

TEST(cli_main_dict, EveryModeCutsByTheMainDictionaryOnAnyNumberOfThreads) {
  const main_dict_run r;
  const struct {
    std::vector<std::string> args;
    std::string expected;  // a line the output holds
  } cases[] = {
      {{"--tokens", "a.txt"}, "\"在北京\""},
      {{"--tagged", "a.txt"}, "[\"在北京\", \"ns\"]"},
      {{"--format", "tsv", "a.txt"}, "在北京\t2"},
      {{"--format", "tsv", "--by-file", "a.txt"}, "在北京\t2"},
      {{"--format", "tsv", "--keywords", "tfidf", "a.txt"}, "在北京"},
      {{"--format", "tsv", "--ngrams", "2", "a.txt"}, "在北京"},
      {{"--format", "tsv", "--kwic", "在北京", "a.txt"}, "在北京"},
      {{"--tokens", "tw.txt"}, "\"在北京\"\n\"讀書\""},
      {{"--format", "tsv", "tw.txt"}, "在北京\t2"},
      // The user's words are taken against the main dictionary's total.
      {{"--tokens", "--dict", "user.txt", "a.txt"}, "\"我在\"\n\"北京\"\n\"读书\""},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const bool threaded = c.args[0] != "--tokens" && c.args[0] != "--tagged";
    const process_result plain = r.run(c.args);
    if (c.args[1] != "--dict") {
      EXPECT_EQ(plain.out.find(c.expected), std::string::npos)
          << "the built-in dictionary cuts alike, so the case shows nothing";
    }
    std::string first_out;
    for (const std::string threads : {"-j1", "-j2"}) {
      if (!threaded && threads == "-j2") continue;  // --tokens and --tagged run on one thread
      std::vector<std::string> args = c.args;
      args.insert(args.begin(), {"--main-dict", "d.txt"});
      if (threaded) args.insert(args.begin(), threads);
      const process_result got = r.run(args);
      EXPECT_EQ(got.status, 0) << got.err;
      EXPECT_NE(got.out.find(c.expected), std::string::npos) << got.out;
      if (first_out.empty()) {
        first_out = got.out;
      } else {
        EXPECT_EQ(got.out, first_out);
      }
    }
  }
}

TEST(cli_main_dict, ABadDictionaryIsOneLineAndStatusTwo) {
  const main_dict_run r;
  write_file(r.dir.file("bad.txt"), "北京 3\n大学 -2\n");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--main-dict", "bad.txt", "a.txt"}, "cipin-cli: bad.txt:2: the frequency is below 0\n"},
      {{"--main-dict", "none.txt", "a.txt"}, "cipin-cli: none.txt: No such file or directory\n"},
      {{"--tokens", "--main-dict", "bad.txt", "a.txt"},
       "cipin-cli: bad.txt:2: the frequency is below 0\n"},
  };
  for (const auto& c : cases) {
    const process_result got = r.run(c.args);
    EXPECT_EQ(got.status, 2);
    EXPECT_EQ(got.err, c.err);
    EXPECT_EQ(got.out, "");
  }
  const process_result twice = r.run({"--main-dict", "d.txt", "--main-dict", "d.txt", "a.txt"});
  EXPECT_EQ(twice.status, 2);
  EXPECT_NE(twice.err.find("--main-dict is given twice"), std::string::npos) << twice.err;
}

}  // namespace
}  // namespace cipin::testing

namespace cipin::testing {
namespace {

// --keep-whole: a phrase file as people write them (a byte-order mark, CRLF and CR line ends,
// blanks around a phrase, a tab and a tag), and the files it refuses.
TEST(cli_keep_whole, PhraseFilesAsWrittenAndRefused) {
  temp_dir dir;
  write_file(dir.file("keep.txt"),
             "\xEF\xBB\xBF"
             "C++\r\n  iPhone 15 Pro \tnz \r\n\r\n奥巴马·侯赛因\rCOVID-19\n");
  write_file(dir.file("a.txt"), "奥巴马·侯赛因用C++查COVID-19，买了iPhone 15 Pro。\n");
  const process_result got =
      run_process({kCli, "--keep-whole", "keep.txt", "--tagged", "a.txt"}, "", dir.path());
  EXPECT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.out,
            "[\"奥巴马·侯赛因\", \"x\"]\n[\"用\", \"p\"]\n[\"C++\", \"x\"]\n[\"查\", \"v\"]\n"
            "[\"COVID-19\", \"x\"]\n[\"，\", \"x\"]\n[\"买\", \"v\"]\n[\"了\", \"ul\"]\n"
            "[\"iPhone 15 Pro\", \"nz\"]\n[\"。\", \"x\"]\n[\"\\n\", \"x\"]\n");

  write_file(dir.file("bad.txt"), "C++\n\xB1\xB1\xBE\xA9\n");
  const struct {
    const char* file;
    std::string err;
  } refused[] = {
      {"bad.txt", "cipin-cli: bad.txt: invalid UTF-8 at byte 4"},
      {"none.txt", "cipin-cli: none.txt: No such file or directory\n"},
  };
  for (const auto& r : refused) {
    const process_result bad =
        run_process({kCli, "--keep-whole", r.file, "--tokens", "a.txt"}, "", dir.path());
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind(r.err, 0), 0u) << bad.err;
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << bad.err;
    EXPECT_EQ(bad.out, "");
  }
}

}  // namespace
}  // namespace cipin::testing
