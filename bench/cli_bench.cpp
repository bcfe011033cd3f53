// cipin-cli as a whole process: against segmentation on the benchmark text, and on 1 GB (the
// benchmark text repeated) with one and with two threads, with its peak memory.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "counting/segmenter.h"

extern char** environ;

namespace cipin::bench {
namespace {

struct run_result {
  double seconds = 0;
  double peak_mb = 0;
  bool ok = false;
};

// Runs cipin-cli with `args`, its output to /dev/null; times it and reads its peak memory.
run_result run_cli(std::vector<std::string> args) {
  args.insert(args.begin(), CIPIN_CLI);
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

// The whole process on the benchmark text, one thread, alternating with segmenting the same
// text in this process. "share" is segmentation time over the process's time.
void cli_vs_segmentation(benchmark::State& state) {
  const std::string& text = bench_text();
  segmenter seg;
  std::size_t tokens = 0;
  double segmenting = 0, whole = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    seg.segment(text, [&](std::string_view) { ++tokens; });
    segmenting += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const run_result r = run_cli({"-j1", CIPIN_BENCH_TEXT});
    if (!r.ok) return state.SkipWithError("cipin-cli failed");
    whole += r.seconds;
    state.SetIterationTime(r.seconds);
  }
  benchmark::DoNotOptimize(tokens);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["share"] = segmenting / whole;
}
BENCHMARK(cli_vs_segmentation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// 1 GB: the benchmark text repeated, written once next to it.
const std::string& gigabyte_file() {
  static const std::string path = [] {
    const std::string name = std::string(CIPIN_BENCH_TEXT) + ".1gb";
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; written < 1'000'000'000; written += bench_text().size()) {
      out.write(bench_text().data(), static_cast<std::streamsize>(bench_text().size()));
    }
    return name;
  }();
  return path;
}

void cli_one_gigabyte(benchmark::State& state) {
  const std::string& file = gigabyte_file();
  const std::string threads = "-j" + std::to_string(state.range(0));
  double peak = 0;
  for (auto _ : state) {
    const run_result r = run_cli({threads, file});
    if (!r.ok) return state.SkipWithError("cipin-cli failed");
    peak = std::max(peak, r.peak_mb);
    state.SetIterationTime(r.seconds);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 1'000'000'000);
  state.counters["peak_mb"] = peak;
}
BENCHMARK(cli_one_gigabyte)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(3);

}  // namespace
}  // namespace cipin::bench

BENCHMARK_MAIN();
