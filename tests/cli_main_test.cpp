// cipin-cli run in-process with an allocation failing at each point of a run in turn: whatever
// runs out, the run ends with one line and status 1, never an exception out of main.
#include "cli/cli_main.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "allocation_probe.h"
#include "run_process.h"

namespace cipin::testing {
namespace {

struct closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, closer>;

std::string contents(std::FILE* f) {
  std::rewind(f);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  return text;
}

TEST(cli_main, OutOfMemoryAnywhereIsOneLineAndStatusOne) {
  temp_dir dir;
  write_file(dir.file("a.txt"), "我来到北京清华大学，小明和小红在北京。\n长江大桥 abc 123\n");
  write_file(dir.file("stop.txt"), "北京\n");
  write_file(dir.file("merge.txt"), "小明 小红\n");
  write_file(dir.file("dict.txt"), "清华大学 nt\n长江大桥 100 ns\n");
  write_file(dir.file("idf.txt"), "北京 3.5\n");
  const std::string a = dir.file("a.txt");
  const std::vector<std::vector<std::string>> runs = {
      {"-j", "1", a, a},
      {"-j", "2", "--stopwords", dir.file("stop.txt"), "--merge", dir.file("merge.txt"), a},
      {"-j", "2", "--dict", dir.file("dict.txt"), "--pos", "n*", a},
      {"-j", "2", "--keywords", "textrank", a, a},
      {"-j", "1", "--keywords", "tfidf", "--idf", dir.file("idf.txt"), a},
      {"--tokens", "--dict", dir.file("dict.txt"), a},
      {"--tagged", a},
  };
  for (const std::vector<std::string>& run : runs) {
    const std::vector<std::string_view> args(run.begin(), run.end());
    std::string named;
    for (const std::string& arg : run) named += arg + " ";
    file_ptr whole_out(std::tmpfile()), whole_err(std::tmpfile());
    ASSERT_TRUE(whole_out && whole_err);
    ASSERT_EQ(cli_main(args, whole_out.get(), whole_err.get()), 0) << named;
    const std::string whole = contents(whole_out.get());
    for (std::size_t n = 0;; ++n) {
      SCOPED_TRACE(named + "with allocation " + std::to_string(n) + " failing");
      file_ptr out(std::tmpfile()), err(std::tmpfile());
      ASSERT_TRUE(out && err);
      int status = -1;
      bool failed = false;
      {
        failing_allocation fail(n);
        EXPECT_NO_THROW(status = cli_main(args, out.get(), err.get()));
        failed = allocation_failed();
      }
      const std::string said = contents(err.get());
      if (status == 0) {
        // Nothing failed, or what failed had a way round it (a sort without its buffer).
        EXPECT_EQ(said, "");
        EXPECT_EQ(contents(out.get()), whole);
        if (!failed) break;
      } else {
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(said.starts_with("cipin-cli: out of memory")) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
      }
      if (HasFailure()) break;
    }
  }
}

// Whatever else gives out (a length past what a size holds, say) ends the run with one line
// and status 1, never past cli_main.
TEST(cli_main, AnyOtherFailureIsOneLineAndStatusOne) {
  temp_dir dir;
  write_file(dir.file("a.txt"), "我来到北京清华大学，小明和小红在北京。\n");
  const std::string a = dir.file("a.txt");
  const std::vector<std::string_view> args = {"-j", "1", a, a};
  for (std::size_t n = 0;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " failing");
    file_ptr out(std::tmpfile()), err(std::tmpfile());
    ASSERT_TRUE(out && err);
    int status = -1;
    bool failed = false;
    throw_length_error_after(n);
    EXPECT_NO_THROW(status = cli_main(args, out.get(), err.get()));
    failed = allocation_failed();
    never_fail();
    if (!failed) {
      EXPECT_GT(n, 20u) << "every allocation of the run was made to fail once";
      break;
    }
    const std::string said = contents(err.get());
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said, "cipin-cli: a size past what this program can hold\n");
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace cipin::testing
