// run_process: runs a program of the build as a separate process, feeding its standard input and
// capturing what it writes, for tests of command-line behaviour.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cipin::testing {

struct process_result {
  int status = -1;             // exit status, or -1 when the process did not exit normally
  bool still_running = false;  // it was still running at the time limit, and was killed then
  long peak_rss_kb = 0;        // the child's peak resident memory
  std::string out;
  std::string err;
};

// run_process: runs `argv` (argv[0] a path) in `workdir` (empty for the current one) with
// `input` on standard input and `env` (NAME=VALUE entries) added to the environment; waits for
// it to end, or for `limit_ms` milliseconds when that is above 0.
process_result run_process(const std::vector<std::string>& argv, std::string_view input = {},
                           const std::string& workdir = {},
                           const std::vector<std::string>& env = {}, int limit_ms = 0);

// A fresh empty directory under $TMPDIR (or /tmp), removed with everything in it when the
// object goes.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

void write_file(const std::string& path, std::string_view content);
std::string read_file(const std::string& path);

}  // namespace cipin::testing
