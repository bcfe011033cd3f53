// Helpers shared by the benchmarks: the benchmark text, probe processes, and timing two pieces
// of work that alternate.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace cipin::bench {

// read_text_file: the whole file at `path`; throws std::runtime_error when it is missing or empty.
inline std::string read_text_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (buffer.str().empty()) throw std::runtime_error(std::string("missing ") + path);
  return std::move(buffer).str();
}

struct run_result {
  double seconds = 0;
  double peak_mb = 0;
  bool ok = false;
};

// run_program: runs `program` with `args`, its output to /dev/null; times it and reads its peak
// memory.
inline run_result run_program(const char* program, std::vector<std::string> args) {
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  run_result result;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

// The benchmark text (Chinese manual pages), read once per benchmark binary.
inline const std::string& bench_text() {
  static const std::string text = read_text_file(CIPIN_BENCH_TEXT);
  return text;
}

// run_probe: starts `program` with `argument` (or none) in `workdir` (or here), and returns the
// first line it prints, or nullopt when it cannot start or prints nothing.
inline std::optional<std::string> run_probe(const char* program, const char* argument = nullptr,
                                            const char* workdir = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  if (workdir) posix_spawn_file_actions_addchdir_np(&actions, workdir);
  std::string program_arg = program, extra = argument ? argument : "";
  char* argv[] = {program_arg.data(), argument ? extra.data() : nullptr, nullptr};
  pid_t pid;
  int failed = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (failed) {
    close(fds[0]);
    return std::nullopt;
  }
  char buffer[64] = {};
  ssize_t got = read(fds[0], buffer, sizeof buffer - 1);
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  if (got <= 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(got));
}

// time_against_segmentation: each iteration runs `segment` then `press`, so that the drift of
// a shared machine meets both alike. The iteration time is the press; the counter "vs_segment"
// is the ratio of all press time to all segmentation time.
template <class Segment, class Press>
void time_against_segmentation(benchmark::State& state, Segment segment, Press press) {
  using clock = std::chrono::steady_clock;
  double segment_seconds = 0, press_seconds = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    segment();
    auto t1 = clock::now();
    press();
    auto t2 = clock::now();
    segment_seconds += std::chrono::duration<double>(t1 - t0).count();
    press_seconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["vs_segment"] = press_seconds / segment_seconds;
}

}  // namespace cipin::bench
