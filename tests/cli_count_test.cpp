// cipin-cli counting files as presses: rankings over all files so far, encodings, bad input.
#include <gtest/gtest.h>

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

TEST(cli_count, DecodesTheNamedEncoding) {
  // 北京和上海 in GB18030.
  const std::string gb = "\xb1\xb1\xbe\xa9\xba\xcd\xc9\xcf\xba\xa3";
  process_result r = run_process({kCli, "--encoding", "GB18030"}, gb);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "[('北京', 1), ('上海', 1)]\n['北京', '上海']\n['1', '1']\n");
  // Without the option the same bytes are bad UTF-8, with a hint.
  process_result plain = run_process({kCli}, gb);
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(plain.err,
            "cipin-cli: standard input: invalid UTF-8 at byte 0 (it reads as GB18030: try "
            "--encoding GB18030)\n");
  // UTF-16 with its byte order mark.
  process_result utf16 =
      run_process({kCli, "--encoding=UTF-16"}, std::string("\xff\xfe\x17\x53\xac\x4e", 6));
  EXPECT_EQ(utf16.out, "[('北京', 1)]\n['北京']\n['1']\n");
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

TEST(cli_count, UnknownOptionOrEncodingIsAUsageError) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{kCli, "--encoding", "no-such-code"},
        std::vector<std::string>{kCli, "--encoding"}, std::vector<std::string>{kCli, "-x"}}) {
    process_result r = run_process(args, "北京北京");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("\nusage: cipin-cli"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace cipin::testing
