// cipin-cli --tokens as a separate process: output format, input errors, files and stdin.
#include <gtest/gtest.h>

#include "run_process.h"

namespace cipin::testing {
namespace {

const std::string kCli = CIPIN_CLI;

TEST(cli_tokens, ReadsStandardInputAndWritesOneJsonStringALine) {
  process_result r = run_process({kCli, "--tokens"}, "我来到北京\r\n\"引号\"\\ \x01");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "\"我\"\n\"来到\"\n\"北京\"\n\"\\r\"\n\"\\n\"\n\"\\\"\"\n\"引号\"\n\"\\\"\"\n\"\\\\\"\n"
            "\" \"\n\"\\u0001\"\n");
  EXPECT_EQ(r.err, "");
}

TEST(cli_tokens, BadFilesAreReportedAndSkippedWhileTheOthersAreCut) {
  temp_dir dir;
  write_file(dir.file("good.txt"), "北京");
  write_file(dir.file("bad.txt"), "北京\xe4\xb8 ");
  process_result r = run_process({kCli, "--tokens", "bad.txt", "missing.txt", "-", "good.txt"},
                                 "清华", dir.path());
  EXPECT_EQ(r.status, 1);
  // The text before a fault is cut, whatever the size of the pieces it is read in.
  EXPECT_EQ(r.out, "\"北京\"\n\"清华\"\n\"北京\"\n");
  EXPECT_EQ(r.err,
            "cipin-cli: bad.txt: invalid UTF-8 at byte 6\n"
            "cipin-cli: missing.txt: No such file or directory\n");
}

TEST(cli_tokens, UnreadableFileGetsTheSystemsReason) {
  temp_dir dir;
  process_result r = run_process({kCli, "--tokens", dir.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "cipin-cli: " + dir.path() + ": Is a directory\n");
}

TEST(cli_tokens, OptionsHelpVersionAndMistakes) {
  process_result help = run_process({kCli, "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: cipin-cli"), std::string::npos);
  // The version names the dictionary's package and the checksum of the files it was made from.
  const std::string data = CIPIN_JIEBA_DIR;
  const std::string sum =
      run_process({"/bin/sh", "-c",
                   "cd " + data +
                       " && cat dict.txt finalseg/prob_start.py finalseg/prob_trans.py "
                       "finalseg/prob_emit.py posseg/prob_start.py posseg/prob_trans.py "
                       "posseg/prob_emit.py posseg/char_state_tab.py analyse/idf.txt | sha256sum"})
          .out.substr(0, 64);
  const std::string version = run_process({kCli, "--version"}).out;
  EXPECT_EQ(version.rfind("cipin-cli " CIPIN_VERSION "\ndictionary: python3-jieba ", 0), 0u)
      << version;
  EXPECT_NE(version.find(": " + sum + "\ntraditional Chinese: "), std::string::npos) << version;
  // And OpenCC's package, and the checksum of the tables and configurations it was made from.
  const std::string opencc =
      run_process({"/bin/sh", "-c",
                   "cd /usr/share/opencc && cat TSPhrases.ocd2 TSCharacters.ocd2 "
                   "TWVariantsRevPhrases.ocd2 TWVariantsRev.ocd2 HKVariantsRevPhrases.ocd2 "
                   "HKVariantsRev.ocd2 t2s.json tw2s.json hk2s.json | sha256sum"})
          .out.substr(0, 64);
  const std::string opencc_version =
      run_process({"/usr/bin/dpkg-query", "-W", "-f=${Version}", "libopencc-data"}).out;
  EXPECT_NE(version.find("\ntraditional Chinese: OpenCC " + opencc_version + ", "),
            std::string::npos)
      << version;
  EXPECT_TRUE(version.ends_with(": " + opencc + "\n")) << version;
  process_result wrong = run_process({kCli, "--frobnicate"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err.substr(0, wrong.err.find('\n')), "cipin-cli: unknown option --frobnicate");
}

}  // namespace
}  // namespace cipin::testing
