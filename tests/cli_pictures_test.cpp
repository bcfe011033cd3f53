// cipin-cli's pictures: --cloud, --chart and their options, run as a separate process.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "picture_files_reading.h"
#include "run_process.h"

namespace cipin::testing {
namespace {

const std::string kCli = CIPIN_CLI;
const std::string kText =
    "我们的国家在发展，我们的经济在发展，国家的人民在发展经济。北京是中国的首都，"
    "北京的人民热爱北京。科学技术是第一生产力，科学的发展离不开技术。";

bool holds(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// With no display at all and an environment that asks for one, the pictures are drawn, the
// ranking is written as without them, and the same command draws the same bytes.
TEST(cli_pictures, DrawsWithoutADisplay) {
  temp_dir dir;
  const std::vector<std::string> no_display = {
      "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb"};
  const process_result plain = run_process({kCli}, kText);
  const process_result drawn =
      run_process({kCli, "--cloud", dir.file("cloud.png"), "--chart", dir.file("chart.svg")}, kText,
                  {}, no_display);
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_EQ(drawn.err, "");
  EXPECT_EQ(drawn.out, plain.out);
  const QImage cloud(QString::fromStdString(dir.file("cloud.png")));
  EXPECT_EQ(cloud.size(), QSize(1200, 800));
  const std::vector<std::string> bars = svg_texts(dir.file("chart.svg"));
  EXPECT_TRUE(holds(bars, "发展")) << bars.size();
  EXPECT_TRUE(holds(bars, "4"));
  ASSERT_EQ(run_process({kCli, "--cloud", dir.file("again.png")}, kText, {}, no_display).status, 0);
  EXPECT_EQ(read_all(dir.file("cloud.png")), read_all(dir.file("again.png")));
}

// --top chooses the chart's bars (20 when not given); keyword rankings label bars with their
// weights; --size sets both pictures' size.
TEST(cli_pictures, ChartFollowsTheRanking) {
  temp_dir dir;
  ASSERT_EQ(run_process({kCli, "--top", "2", "--chart", dir.file("two.svg")}, kText).status, 0);
  std::vector<std::string> texts = svg_texts(dir.file("two.svg"));
  EXPECT_TRUE(holds(texts, "发展"));
  EXPECT_TRUE(holds(texts, "北京"));
  EXPECT_FALSE(holds(texts, "国家"));
  ASSERT_EQ(run_process({kCli, "--keywords", "tfidf", "--chart", dir.file("k.svg"), "--size",
                         "640x480", "--cloud", dir.file("k.png")},
                        "小明硕士毕业于中国科学院计算所，后在日本京都大学深造")
                .status,
            0);
  texts = svg_texts(dir.file("k.svg"));
  EXPECT_TRUE(holds(texts, "日本京都大学"));
  EXPECT_TRUE(holds(texts, "1.887"));  // 1.8867900673428573
  EXPECT_EQ(QImage(QString::fromStdString(dir.file("k.png"))).size(), QSize(640, 480));
}

// The pictures draw the ranking the other options chose: stop words left out, groups merged,
// only the parts of speech asked for, TextRank's keywords.
TEST(cli_pictures, PicturesDrawTheRankingAsChosen) {
  temp_dir dir;
  {
    std::FILE* f = std::fopen(dir.file("stop.txt").c_str(), "w");
    std::fputs("发展\n", f);
    std::fclose(f);
    f = std::fopen(dir.file("merge.txt").c_str(), "w");
    std::fputs("首都 北京\n", f);
    std::fclose(f);
  }
  const auto chart = [&](std::vector<std::string> options) {
    std::vector<std::string> args = {kCli, "--chart", dir.file("c.svg")};
    args.insert(args.end(), options.begin(), options.end());
    EXPECT_EQ(run_process(args, kText).status, 0);
    return svg_texts(dir.file("c.svg"));
  };
  std::vector<std::string> texts = chart({"--stopwords", dir.file("stop.txt")});
  EXPECT_FALSE(holds(texts, "发展"));
  EXPECT_TRUE(holds(texts, "北京"));
  texts = chart({"--merge", dir.file("merge.txt")});
  EXPECT_FALSE(holds(texts, "北京"));
  EXPECT_TRUE(holds(texts, "首都"));
  texts = chart({"--pos", "ns"});
  EXPECT_TRUE(holds(texts, "北京"));
  EXPECT_FALSE(holds(texts, "发展"));
  texts = chart({"--keywords", "textrank"});
  EXPECT_FALSE(texts.empty());
  EXPECT_TRUE(holds(texts, "1"));  // the first keyword's weight
}

// Each fault of a picture, and each kind of word left out, is one line with its reason, however
// many words it concerns.
TEST(cli_pictures, EachFaultIsOneLine) {
  temp_dir dir;
  QImage white(100, 100, QImage::Format_RGB32);
  white.fill(Qt::white);
  ASSERT_TRUE(white.save(QString::fromStdString(dir.file("white.png"))));
  write_file(dir.file("broken.png"), "\x89PNG\r\n\x1a\nbroken");
  std::string full = "/dev/full";
  if (geteuid() == 0) {  // a node of the test's own: a fault here must not replace /dev/full
    full = dir.file("full");
    ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  }
  ASSERT_EQ(symlink(full.c_str(), dir.file("full.png").c_str()), 0);
  struct row {
    std::vector<std::string> args;
    std::vector<std::string> env;
    int status;
    std::string line;
  };
  const std::string c = dir.file("c.png");
  for (const row& r : {
           row{{"--cloud", c, "--mask", dir.file("white.png")},
               {},
               1,
               c + ": no word finds room: the canvas is too small, or the mask leaves no room"},
           row{{"--cloud", c, "--mask", dir.file("broken.png")},
               {},
               2,
               "cannot read the mask " + dir.file("broken.png") +
                   ": not a picture (PNG, JPEG, ...) or a damaged one"},
           row{{"--cloud", c, "--mask", dir.path()},
               {},
               2,
               "cannot read the mask " + dir.path() + ": Is a directory"},
           row{{"--cloud", dir.file("full.png")},
               {},
               1,
               dir.file("full.png") + ": No space left on device"},
           row{{"--chart", c},
               {"FONTCONFIG_FILE=" + std::string(CIPIN_TESTS_DIR) + "/no_chinese_fonts.conf"},
               1,
               c + ": no installed font draws any of its 15 words (\"发展\", ...)"},
       }) {
    const process_result p = run_process(
        [&] {
          std::vector<std::string> argv = {kCli};
          argv.insert(argv.end(), r.args.begin(), r.args.end());
          return argv;
        }(),
        kText, {}, r.env);
    EXPECT_EQ(p.status, r.status) << r.line;
    EXPECT_EQ(p.err, "cipin-cli: " + r.line + "\n");
  }
}

// What stops a picture: found before counting when it can be (exit 2, nothing written to
// standard output), else reported after the ranking (exit 1), the picture not written.
TEST(cli_pictures, FaultsAreReported) {
  temp_dir dir;
  process_result r =
      run_process({kCli, "--cloud", dir.file("c.png"), "--font", "No Such Family 42"}, kText);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "cipin-cli: no font family called \"No Such Family 42\" is installed\n");
  r = run_process({kCli, "--cloud", dir.file("c.png"), "--mask", dir.file("none.png")}, kText);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("cannot read the mask " + dir.file("none.png")), std::string::npos);
  r = run_process({kCli, "--chart", dir.file("no/folder/c.png")}, kText);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("发展"), std::string::npos);
  EXPECT_EQ(r.err.rfind("cipin-cli: " + dir.file("no/folder/c.png") + ": ", 0), 0u) << r.err;
  r = run_process({kCli, "--cloud", dir.file("empty.svg")}, "。，");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "cipin-cli: " + dir.file("empty.svg") + ": there are no words to draw\n");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("empty.svg"))));
  // Too many words for a small canvas: drawn, with one line on how many found no room.
  r = run_process({kCli, "--cloud", dir.file("small.png"), "--size", "40x20"}, kText);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("words found no room"), std::string::npos) << r.err;
}

TEST(cli_pictures, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"--cloud", "cloud.jpg"},
      {"--chart"},
      {"--max-words", "10"},
      {"--seed", "3", "--chart", "c.png"},
      {"--mask", "m.png"},
      {"--size", "800x600"},
      {"--font", "Noto Sans"},
      {"--cloud", "c.png", "--size", "800"},
      {"--cloud", "c.png", "--size", "8x600"},
      {"--cloud", "c.png", "--size", "800x60000"},
      {"--cloud", "c.png", "--max-words", "0"},
      {"--cloud", "c.png", "--seed", "-1"},
      {"--cloud", "c.png", "--chart", "c.png"},
      {"--cloud", "c.png", "--chart", "./c.png"},
      {"--cloud", "c.png", "--chart",
       "../" + std::filesystem::current_path().filename().string() + "/c.png"},
      {"--tokens", "--cloud", "c.png"},
  };
  for (std::vector<std::string> args : cases) {
    args.insert(args.begin(), kCli);
    const process_result r = run_process(args, kText);
    EXPECT_EQ(r.status, 2) << args[1];
    EXPECT_EQ(r.out, "") << args[1];
    EXPECT_TRUE(r.err.ends_with("\nTry 'cipin-cli --help' for more information.\n")) << args[1];
  }
}

// A run cut short (here: standard output failing) draws nothing: its totals may hold part of a
// file that was never counted whole.
TEST(cli_pictures, RunsCutShortDrawNothing) {
  temp_dir dir;
  write_file(dir.file("a.txt"), kText);
  const process_result r = run_process(
      {"/bin/sh", "-c",
       "exec " + kCli + " --cloud " + dir.file("c.png") + " " + dir.file("a.txt") + " >/dev/full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "cipin-cli: standard output: No space left on device\n");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("c.png"))));
}

// Under any limit on its address space, drawing ends as it should or with one line and status 1:
// never a crash, a wait for a thread the system would not start, or a usage error's status. The
// limits swept start where cipin-cli itself can be loaded.
TEST(cli_pictures, AnyAddressSpaceLimitEndsWithAPictureOrOneLine) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer reserves its shadow in the address space this test limits";
#endif
  temp_dir dir;
  write_file(dir.file("a.txt"), kText);
  const auto limited = [&](long kb, const std::vector<std::string>& args) {
    std::string command = "ulimit -v " + std::to_string(kb) + " && exec " + kCli;
    for (const std::string& a : args) command += " " + a;
    return run_process({"/bin/sh", "-c", command}, "", dir.path(), {}, 60'000);
  };
  long lowest = 20'000;
  while (limited(lowest, {"--version"}).status != 0 && lowest < 200'000) lowest += 5'000;
  ASSERT_LT(lowest, 200'000) << "cipin-cli does not start under 200 MB";
  for (const char* threads : {"-j1", "-j2"}) {
    for (long kb = lowest; kb <= 400'000; kb += 10'000) {
      SCOPED_TRACE(std::string(threads) + " under " + std::to_string(kb) + " kB");
      std::filesystem::remove(dir.file("c.png"));
      const process_result r = limited(kb, {threads, "--cloud", dir.file("c.png"), "--chart",
                                            dir.file("c.svg"), dir.file("a.txt")});
      ASSERT_FALSE(r.still_running);
      ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status << " " << r.err;
      if (r.status == 0) {
        EXPECT_TRUE(std::filesystem::exists(dir.file("c.png")));
      } else {
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("cipin-cli: ", 0), 0u) << r.err;
      }
    }
  }
}

// Drawing leaves the program's C locale as it was: under a locale that writes "1,887", the
// chart's keyword values keep their '.' and errors their English, as in a run that draws nothing.
TEST(cli_pictures, DrawingKeepsTheLocale) {
  temp_dir dir;
  const process_result made =
      run_process({"/usr/bin/localedef", "-i", "de_DE", "-f", "UTF-8", dir.file("de_DE.UTF-8")});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::vector<std::string> german = {"LOCPATH=" + dir.path(), "LC_ALL=de_DE.UTF-8",
                                           "LANGUAGE="};
  const process_result r =
      run_process({kCli, "--keywords", "tfidf", "--chart", dir.file("k.svg"), "--cloud",
                   dir.file("no/folder/c.png")},
                  "小明硕士毕业于中国科学院计算所，后在日本京都大学深造", {}, german);
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> texts = svg_texts(dir.file("k.svg"));
  EXPECT_TRUE(holds(texts, "1.887"));
  EXPECT_FALSE(holds(texts, "1,887"));
  EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
}

// Counting without pictures never loads Qt: it would cost every run its start-up.
TEST(cli_pictures, QtIsLoadedOnlyToDraw) {
  temp_dir dir;
  process_result r = run_process({kCli}, kText, {}, {"LD_DEBUG=files"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.find("libQt6"), std::string::npos);
  r = run_process({kCli, "--cloud", dir.file("c.png")}, kText, {}, {"LD_DEBUG=files"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("libQt6Gui"), std::string::npos);
}

}  // namespace
}  // namespace cipin::testing
