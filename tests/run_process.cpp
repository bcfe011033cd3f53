/*
 * Runs a child program with its three standard streams redirected to files in a temporary
 * directory, then collects its exit status, peak memory and output. The parent writes the input
 * before forking and reads the output only after the child has been reaped. The directory lives
 * for one call, so the results are copied out before it is removed.
 */
#include "run_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace cipin::testing {

temp_dir::temp_dir() {
  const char* base = std::getenv("TMPDIR");
  path_ = std::string(base && *base ? base : "/tmp") + "/cipin-test-XXXXXX";
  // mkdtemp overwrites the six X's in place, so path_ ends up holding the real name.
  if (!mkdtemp(path_.data())) throw std::runtime_error("mkdtemp failed");
}

temp_dir::~temp_dir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // A file that cannot be opened reads as empty.
  return std::move(buffer).str();
}

process_result run_process(const std::vector<std::string>& argv, std::string_view input,
                           const std::string& workdir, const std::vector<std::string>& env,
                           int limit_ms) {
  // Files rather than pipes: no deadlock however much the child writes.
  temp_dir dir;
  std::string in_path = dir.file("in"), out_path = dir.file("out"), err_path = dir.file("err");
  write_file(in_path, input);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Opened before chdir, since a relative TMPDIR makes these paths relative to the parent's
    // directory.
    int in = open(in_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(126);
    // putenv keeps the pointer, not a copy; env outlives the execv that reads it.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // A relative argv[0] is resolved after the chdir, so against workdir.
    execv(args[0], args.data());
    _exit(127);
  }
  int wstatus = 0;
  process_result result;
  rusage usage{};
  if (limit_ms > 0) {
    // Polls every 10 ms, counting sleeps rather than clock time: a limit of 25 kills at the fourth
    // poll, when waited is 30.
    for (int waited = 0; wait4(pid, &wstatus, WNOHANG, &usage) == 0; waited += 10) {
      if (waited >= limit_ms) {
        result.still_running = true;
        kill(pid, SIGKILL);
        // Reaps the killed child and fills in its usage.
        wait4(pid, &wstatus, 0, &usage);
        break;
      }
      usleep(10'000);
    }
  } else {
    wait4(pid, &wstatus, 0, &usage);
  }
  result.peak_rss_kb = usage.ru_maxrss;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

}  // namespace cipin::testing
