// cipin-cli counting files as presses: rankings over all files so far, encodings, bad input.
#include <gtest/gtest.h>

#include <string_view>

#include "encoded_text.h"
#include "run_process.h"

namespace cipin::testing {
namespace {

const std::string kCli = CIPIN_CLI;

TEST(cli_count, EachFileIsAPressAndTheRankingCoversAllSoFar) {
  temp_dir dir;
  write_file(dir.file("a.txt"), "北京和上海，上海。");
  write_file(dir.file("b.txt"), "北京北京");
  process_result r = run_process({kCli, "a.txt", "b.txt"}, "", dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "[('上海', 2), ('北京', 1)]\n['上海', '北京']\n['2', '1']\n"
            "[('北京', 3), ('上海', 2)]\n['北京', '上海']\n['3', '2']\n");
  EXPECT_EQ(r.err, "");
}

TEST(cli_count, ReadsStandardInputWhenNoFileOrDash) {
  process_result none = run_process({kCli}, "在这里输入文本...");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out,
            "[('这里', 1), ('输入', 1), ('文本', 1)]\n['这里', '输入', '文本']\n['1', '1', '1']\n");
  process_result dash = run_process({kCli, "-"}, "我 你");
  EXPECT_EQ(dash.out, "[]\n[]\n[]\n");
}

// A few lines of ordinary Chinese, in simplified and in traditional characters.
constexpr std::string_view kSimplified =
    "北京是中国的首都，也是全国的政治中心和文化中心。\n"
    "上海是中国最大的城市之一，有很多高楼和公园。\n"
    "每年都有很多人到这两个城市工作和学习，北京和上海都很热闹。\n";
constexpr std::string_view kTraditional =
    "臺北是臺灣最大的城市，有很多歷史建築和美麗的公園。\n"
    "每年都有許多人來這裡工作、學習和旅遊，臺北的夜市也很熱鬧。\n"
    "臺北和高雄都是很有名的城市。\n";

// Each encoding gives the counts of the same text in UTF-8 (the traditional one cut as
// traditional, and said so).
TEST(cli_count, DecodesTheNamedEncoding) {
  struct named {
    std::string_view text;
    const char* encoding;
    std::string_view err;
  };
  for (const named& n :
       {named{kSimplified, "GB18030", ""},
        named{kTraditional, "Big5",
              "cipin-cli: standard input: cut as traditional Chinese (OpenCC t2s)\n"},
        named{kSimplified, "UTF-16BE", ""}}) {
    SCOPED_TRACE(n.encoding);
    const std::string expected = run_process({kCli}, n.text).out;
    ASSERT_NE(expected.find("北"), std::string::npos);
    process_result r = run_process({kCli, "--encoding", n.encoding}, encoded(n.text, n.encoding));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, n.err);
  }
  // UTF-16 with its byte order mark.
  process_result utf16 =
      run_process({kCli, "--encoding=UTF-16"}, std::string("\xff\xfe\x17\x53\xac\x4e", 6));
  EXPECT_EQ(utf16.out, "[('北京', 1)]\n['北京']\n['1']\n");
}

// A byte-order mark chooses the encoding by itself, and the mark is not counted.
TEST(cli_count, AByteOrderMarkChoosesTheEncoding) {
  const std::string expected = run_process({kCli}, kSimplified).out;
  struct marked {
    const char* encoding;
    std::string mark;
  };
  for (const marked& m :
       {marked{"UTF-8", "\xEF\xBB\xBF"}, marked{"UTF-16LE", "\xFF\xFE"},
        marked{"UTF-16BE", "\xFE\xFF"}, marked{"UTF-32LE", std::string("\xFF\xFE\0\0", 4)},
        marked{"UTF-32BE", std::string("\0\0\xFE\xFF", 4)}}) {
    SCOPED_TRACE(m.encoding);
    const std::string bytes = m.mark + encoded(kSimplified, m.encoding);
    process_result counted = run_process({kCli}, bytes);
    EXPECT_EQ(counted.status, 0) << counted.err;
    EXPECT_EQ(counted.out, expected);
    // The mark is no token, whether the mark or --encoding chose the encoding.
    for (const char* encoding : {"UTF-8", m.encoding}) {
      process_result tokens = run_process({kCli, "--tokens", "--encoding", encoding}, bytes);
      EXPECT_EQ(tokens.status, 0) << tokens.err;
      EXPECT_EQ(tokens.out, run_process({kCli, "--tokens"}, kSimplified).out);
    }
  }
}

// Bytes that are not UTF-8 get a hint only when another encoding clearly fits them.
TEST(cli_count, TheHintNamesTheEncodingOnlyWhenSure) {
  struct hinted {
    const char* what;
    std::string bytes;
    std::string error;
  };
  const std::string gb_head = encoded("北京和上海", "GB18030");
  for (const hinted& h : {
           hinted{"GB18030", encoded(kSimplified, "GB18030"),
                  "invalid UTF-8 at byte 0 (it reads as GB18030: try --encoding GB18030)"},
           hinted{"Big5", encoded(kTraditional, "Big5"),
                  "invalid UTF-8 at byte 0 (it reads as Big5: try --encoding Big5)"},
           hinted{"a few GB18030 characters", gb_head, "invalid UTF-8 at byte 0"},
           hinted{"UTF-8 with one bad byte", std::string(kSimplified) + "\xff",
                  "invalid UTF-8 at byte " + std::to_string(kSimplified.size())},
       }) {
    SCOPED_TRACE(h.what);
    process_result r = run_process({kCli}, h.bytes);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "cipin-cli: standard input: " + h.error + "\n");
  }
}

// The files of the user's own (stop words, merge tables) are UTF-8 whatever --encoding says, so
// their hint says to save them as UTF-8, never to give the option the user already gave.
TEST(cli_count, OwnFilesInAnotherEncodingAreToldToBeUTF8) {
  temp_dir dir;
  write_file(dir.file("gb.txt"), encoded(kSimplified, "GB18030"));
  const std::string advice =
      "invalid UTF-8 at byte 0 (it reads as GB18030: save it as UTF-8; this file is read as "
      "UTF-8, or UTF-16 or UTF-32 with a byte-order mark, whatever --encoding says)";
  for (const char* option : {"--stopwords", "--merge"}) {
    SCOPED_TRACE(option);
    const process_result r =
        run_process({kCli, "--encoding", "GB18030", option, "gb.txt"}, "", dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "cipin-cli: gb.txt: " + advice + "\n");
  }
}

TEST(cli_count, BadFilesAddNothingAndTheRunGoesOn) {
  temp_dir dir;
  write_file(dir.file("good.txt"), "北京北京");
  write_file(dir.file("bad.txt"), "上海上海\xc3(");
  process_result r =
      run_process({kCli, "bad.txt", "missing.txt", "good.txt", "bad.txt"}, "", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "[('北京', 2)]\n['北京']\n['2']\n");
  EXPECT_EQ(r.err,
            "cipin-cli: bad.txt: invalid UTF-8 at byte 12\n"
            "cipin-cli: missing.txt: No such file or directory\n"
            "cipin-cli: bad.txt: invalid UTF-8 at byte 12\n");

  write_file(dir.file("cut.txt"), "\xb1\xb1\xbe\xa9\xb1\xb1\xbe\xa9\x81");  // 北京北京, cut short
  write_file(dir.file("gb.txt"), "\xb1\xb1\xbe\xa9\xb1\xb1\xbe\xa9");
  process_result gb =
      run_process({kCli, "--encoding", "GB18030", "cut.txt", "gb.txt"}, "", dir.path());
  EXPECT_EQ(gb.status, 1);
  EXPECT_EQ(gb.out, "[('北京', 2)]\n['北京']\n['2']\n");
  EXPECT_EQ(gb.err, "cipin-cli: cut.txt: invalid GB18030 at byte 8\n");
}

// Each format after each of two files, with --top.
TEST(cli_count, WritesEachFormatAfterEachFile) {
  temp_dir dir;
  write_file(dir.file("a.txt"), "北京和上海，上海。");
  write_file(dir.file("b.txt"), "北京北京 天津");
  struct expected_output {
    std::vector<std::string> options;
    std::string out;
  };
  for (const expected_output& e : {
           expected_output{{"--top", "1"},
                           "[('上海', 2)]\n['上海']\n['2']\n"
                           "[('北京', 3)]\n['北京']\n['3']\n"},
           expected_output{{"--format=tsv", "--top=0"},
                           "上海\t2\n北京\t1\n\n北京\t3\n上海\t2\n天津\t1\n"},
           expected_output{{"--format", "csv", "--top", "2"},
                           "\xEF\xBB\xBF上海,2\r\n北京,1\r\n\r\n北京,3\r\n上海,2\r\n"},
           expected_output{
               {"--format", "json"},
               "[{\"word\": \"上海\", \"count\": 2}, {\"word\": \"北京\", \"count\": 1}]\n"
               "[{\"word\": \"北京\", \"count\": 3}, {\"word\": \"上海\", \"count\": 2}, "
               "{\"word\": \"天津\", \"count\": 1}]\n"},
       }) {
    std::vector<std::string> args = {kCli};
    args.insert(args.end(), e.options.begin(), e.options.end());
    args.insert(args.end(), {"a.txt", "b.txt"});
    SCOPED_TRACE(args[1]);
    process_result r = run_process(args, "", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, e.out);
  }
}

// Stop words are left out of every ranking; the next words move up.
TEST(cli_count, StopWordsAreLeftOut) {
  temp_dir dir;
  write_file(dir.file("stop.txt"), "# 常见的词\n上海\r\n  天津 \n\n#北京\n");
  write_file(dir.file("a.txt"), "北京和上海，上海，天津天津天津。广州");
  process_result r =
      run_process({kCli, "--stopwords", "stop.txt", "--format", "tsv", "a.txt"}, "", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "北京\t1\n广州\t1\n");
  process_result missing = run_process({kCli, "--stopwords=none.txt", "a.txt"}, "", dir.path());
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "cipin-cli: none.txt: No such file or directory\n");
}

// A stop list is read as a person wrote it: Windows Notepad's byte-order mark and CRLF line ends
// are not part of its words, and one in UTF-16 with a mark reads as well.
TEST(cli_count, StopListsWithAMarkAndCrlfAreReadAsMeant) {
  temp_dir dir;
  write_file(dir.file("a.txt"), "北京和上海，上海，天津天津天津。广州");
  write_file(dir.file("notepad.txt"), "\xEF\xBB\xBF北京\r\n上海\r\n");
  write_file(dir.file("utf16.txt"), "\xFF\xFE" + encoded("北京\r\n上海\r\n", "UTF-16LE"));
  for (const char* stop : {"notepad.txt", "utf16.txt"}) {
    process_result r =
        run_process({kCli, "--stopwords", stop, "--format", "tsv", "a.txt"}, "", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "天津\t3\n广州\t1\n") << stop;
  }
}

// A file that is all ASCII but reads as a 7-bit encoding of Chinese is counted as asked, with one
// warning; a file in EUC-TW gets no hint to read it as GB18030, which it is not.
TEST(cli_count, WarningsAndHintsAreTrue) {
  temp_dir dir;
  write_file(dir.file("hz.txt"), encoded(kSimplified, "HZ"));
  process_result hz = run_process({kCli, "hz.txt"}, "", dir.path());
  EXPECT_EQ(hz.status, 0);
  EXPECT_EQ(hz.err,
            "cipin-cli: hz.txt: warning: it is ASCII but reads as HZ: counted as ASCII; try "
            "--encoding HZ\n");
  process_result right = run_process({kCli, "--encoding", "HZ", "hz.txt"}, "", dir.path());
  EXPECT_EQ(right.err, "");
  EXPECT_EQ(right.out, run_process({kCli}, kSimplified).out);

  write_file(dir.file("tw.txt"), encoded(kTraditional, "EUC-TW"));
  process_result tw = run_process({kCli, "tw.txt"}, "", dir.path());
  EXPECT_EQ(tw.status, 1);
  EXPECT_EQ(tw.err, "cipin-cli: tw.txt: invalid UTF-8 at byte 0\n");
}

// An option that --tokens would ignore is a mistake to point out, not to pass over.
TEST(cli_count, OptionsAModeIgnoresAreUsageErrors) {
  struct row {
    std::vector<std::string> args;
    std::string option;
  };
  for (const row& r :
       {row{{"--tokens", "--top", "3"}, "--top"}, row{{"--format", "csv", "--tokens"}, "--format"},
        row{{"--tokens", "-j2"}, "-j"}, row{{"--tokens", "--stopwords=stop.txt"}, "--stopwords"}}) {
    std::vector<std::string> argv = {kCli};
    argv.insert(argv.end(), r.args.begin(), r.args.end());
    process_result p = run_process(argv, "北京北京");
    EXPECT_EQ(p.status, 2) << r.option;
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err.substr(0, p.err.find('\n')),
              "cipin-cli: --tokens writes every token: " + r.option + " does not apply to it");
  }
  EXPECT_EQ(
      run_process({kCli, "--tokens", "--encoding", "GB18030"}, encoded("北京", "GB18030")).out,
      "\"北京\"\n");
}

// A merge table joins the names of one person in every format, over several files and on any
// number of threads; a bad table stops the run before anything is counted.
TEST(cli_count, MergeTablesJoinNamesInEveryModeAndOnAnyThreads) {
  temp_dir dir;
  write_file(dir.file("names.txt"), "诸葛亮 孔明 卧龙\n刘备 玄德\n");
  write_file(dir.file("a.txt"), "孔明和刘备说话。卧龙先生说，关羽来了。");
  write_file(dir.file("b.txt"), "诸葛亮和关羽。关羽！");
  process_result r = run_process(
      {kCli, "--merge", "names.txt", "--format", "tsv", "a.txt", "b.txt"}, "", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "诸葛亮\t2\n刘备\t1\n说话\t1\n先生\t1\n关羽\t1\n\n"
            "诸葛亮\t3\n关羽\t3\n刘备\t1\n说话\t1\n先生\t1\n");

  // Many copies of a long text, so that several chunks are counted on several threads.
  std::string text;
  for (int i = 0; i < 70'000; ++i) text += "孔明和刘备说话。卧龙先生说，关羽来了。诸葛亮和关羽。\n";
  write_file(dir.file("long.txt"), text);
  for (const char* format : {"lines", "tsv", "csv", "json"}) {
    const process_result one =
        run_process({kCli, "-j1", "--merge=names.txt", "--format", format, "long.txt", "a.txt"}, "",
                    dir.path());
    const process_result two =
        run_process({kCli, "-j2", "--merge=names.txt", "--format", format, "long.txt", "a.txt"}, "",
                    dir.path());
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, two.out) << format;
    EXPECT_NE(one.out.find("诸葛亮"), std::string::npos) << format;
    EXPECT_EQ(one.out.find("孔明"), std::string::npos) << format;
  }

  write_file(dir.file("twice.txt"), "诸葛亮 孔明\n卧龙 孔明\n");
  process_result twice = run_process({kCli, "--merge", "twice.txt", "a.txt"}, "", dir.path());
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.out, "");
  EXPECT_EQ(twice.err, "cipin-cli: twice.txt:2: 孔明 is also in the group of twice.txt:1\n");
  // Two groups that hold one word by conversion cannot both hold in text cut converted: the run
  // stops, unless it cuts simplified text only.
  write_file(dir.file("scripts.txt"), "發展 進步\n发展 成长\n");
  write_file(dir.file("tw.txt"), "經濟發展很快，發展是硬道理。");
  for (const char* script : {"auto", "traditional"}) {
    SCOPED_TRACE(script);
    const process_result both =
        run_process({kCli, "--merge", "scripts.txt", "--script", script, "tw.txt"}, "", dir.path());
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.out, "");
    EXPECT_EQ(both.err,
              "cipin-cli: scripts.txt:2: 发展 is also in the group of scripts.txt:1 (both are 发展 "
              "converted)\n");
  }
  EXPECT_EQ(run_process({kCli, "--merge", "scripts.txt", "--script", "simplified", "tw.txt"}, "",
                        dir.path())
                .status,
            0);
  process_result missing = run_process({kCli, "--merge", "none.txt", "a.txt"}, "", dir.path());
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "cipin-cli: none.txt: No such file or directory\n");
  process_result tokens = run_process({kCli, "--tokens", "--merge", "names.txt"}, "", dir.path());
  EXPECT_EQ(tokens.status, 2);
}

// A user dictionary changes the tokens and the counts alike, the same on any number of threads;
// an entry that can never be cut out is reported and kept; a bad dictionary stops the run before
// anything is counted.
TEST(cli_count, UserDictionariesChangeTokensAndCountsOnAnyThreads) {
  temp_dir dir;
  write_file(dir.file("names.txt"), "诸葛孔明 nr\n李小福 0\nNew York 10 ns\n");
  write_file(dir.file("a.txt"), "诸葛孔明和李小福说话。\n");
  process_result tokens =
      run_process({kCli, "--tokens", "--dict", "names.txt", "a.txt"}, "", dir.path());
  EXPECT_EQ(tokens.status, 0);
  EXPECT_EQ(tokens.out,
            "\"诸葛孔明\"\n\"和\"\n\"李\"\n\"小\"\n\"福\"\n\"说话\"\n\"。\"\n\"\\n\"\n");
  EXPECT_EQ(tokens.err,
            "cipin-cli: names.txt:3: New York can never be cut out: it holds a character that is "
            "never part of a word\n");

  std::string text;
  for (int i = 0; i < 70'000; ++i) text += "诸葛孔明和李小福说话，台中正确应该不会被切开。\n";
  write_file(dir.file("long.txt"), text);
  write_file(dir.file("terms.txt"), "台中\n");
  const auto counted = [&](const char* threads) {
    return run_process({kCli, threads, "--dict", "names.txt", "--dict=terms.txt", "--format", "tsv",
                        "--top", "0", "long.txt"},
                       "", dir.path());
  };
  const process_result one = counted("-j1");
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.out, counted("-j2").out);
  EXPECT_EQ(one.out.rfind("诸葛孔明\t70000\n", 0), 0u) << one.out.substr(0, 200);
  EXPECT_NE(one.out.find("\n台中\t70000\n"), std::string::npos);
  EXPECT_EQ(one.out.find("李小福"), std::string::npos);

  write_file(dir.file("bad.txt"), "北京 3\n上海 99999999999999999999\n");
  process_result bad = run_process({kCli, "--dict", "bad.txt", "a.txt"}, "", dir.path());
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err,
            "cipin-cli: bad.txt:2: the frequency 99999999999999999999 is past what a 64-bit count "
            "holds\n");
  process_result missing = run_process({kCli, "--dict", "none.txt", "a.txt"}, "", dir.path());
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "cipin-cli: none.txt: No such file or directory\n");
}

// Help and version fail, as every other write does, when standard output refuses them.
TEST(cli_count, HelpAndVersionCheckTheirOutput) {
  for (const char* option : {"--help", "--version"}) {
    process_result r = run_process({"/bin/sh", "-c", kCli + " " + option + " >/dev/full"});
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_NE(r.err.find("cipin-cli: standard output: No space left on device"), std::string::npos)
        << r.err;
  }
}

TEST(cli_count, UnknownOptionOrEncodingIsAUsageError) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{kCli, "--encoding", "no-such-code"},
        std::vector<std::string>{kCli, "--encoding"}, std::vector<std::string>{kCli, "-x"},
        std::vector<std::string>{kCli, "--top", "ten"}, std::vector<std::string>{kCli, "--top=-1"},
        std::vector<std::string>{kCli, "--format", "xml"}}) {
    process_result r = run_process(args, "北京北京");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // The reason and where to read more, as the tools people know write it; not the whole usage.
    EXPECT_TRUE(r.err.starts_with("cipin-cli: ")) << r.err;
    EXPECT_TRUE(r.err.ends_with("\nTry 'cipin-cli --help' for more information.\n")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  }
}

}  // namespace
}  // namespace cipin::testing
