// Segmentation speed: throughput over the benchmark text, and what the first call after start
// costs beyond a later one.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench_text.h"
#include "counting/segmenter.h"

extern char** environ;

namespace cipin::bench {
namespace {

void segment_bench_text(benchmark::State& state) {
  const std::string& text = bench_text();
  segmenter seg;
  std::size_t tokens = 0;
  for (auto _ : state) {
    seg.segment(text, [&](std::string_view) { ++tokens; });
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["tokens"] = static_cast<double>(tokens) / state.iterations();
}
BENCHMARK(segment_bench_text)->Unit(benchmark::kMillisecond)->MinTime(3);

// Each iteration starts a fresh process (cold_start_probe) that times its first and its second
// segmentation of the same page of text; the iteration time is the difference.
void first_segmentation_extra(benchmark::State& state) {
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) return state.SkipWithError("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char probe[] = CIPIN_COLD_START_PROBE;
    char text[] = CIPIN_BENCH_TEXT;
    char* argv[] = {probe, text, nullptr};
    pid_t pid;
    int failed = posix_spawn(&pid, probe, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed) return state.SkipWithError("cannot start the probe");
    char buffer[64] = {};
    ssize_t got = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    if (got <= 0) return state.SkipWithError("the probe printed nothing");
    state.SetIterationTime(std::stod(buffer) / 1e9);
  }
}
BENCHMARK(first_segmentation_extra)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
}  // namespace cipin::bench

BENCHMARK_MAIN();
