// The window: start-up to the first painted frame, and a press end to end against segmentation.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <chrono>
#include <ctime>
#include <string>

#include "bench_text.h"
#include "counting/segmenter.h"
#include "gui/main_window.h"

extern char** environ;

namespace cipin::bench {
namespace {

long long monotonic_ns() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// From starting the process to the window's first paint, on the offscreen platform; the probe
// runs in the folder of the pictures, as the program does when started by scripts/run.
void startup_to_first_frame(benchmark::State& state) {
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) return state.SkipWithError("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addchdir_np(&actions, CIPIN_ASSETS_DIR);
    char probe[] = CIPIN_STARTUP_PROBE;
    char* argv[] = {probe, nullptr};
    long long start = monotonic_ns();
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
    state.SetIterationTime(static_cast<double>(std::stoll(buffer) - start) / 1e9);
  }
}
BENCHMARK(startup_to_first_frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A press over the whole benchmark text pasted in the box (read the box, count, show), against
// segmenting the same text, alternating so both meet the same machine. "vs_segment" is the
// ratio of all press time to all segmentation time.
void press_end_to_end(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  std::FILE* null = std::fopen("/dev/null", "w");
  gui::main_window window(null);
  window.text_box()->setPlainText(QString::fromStdString(bench_text()));
  segmenter seg;
  double segment_seconds = 0, press_seconds = 0;
  for (auto _ : state) {
    std::size_t tokens = 0;
    auto t0 = clock::now();
    seg.segment(bench_text(), [&](std::string_view) { ++tokens; });
    auto t1 = clock::now();
    window.cipin();
    auto t2 = clock::now();
    benchmark::DoNotOptimize(tokens);
    segment_seconds += std::chrono::duration<double>(t1 - t0).count();
    press_seconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["vs_segment"] = press_seconds / segment_seconds;
  std::fclose(null);
}
BENCHMARK(press_end_to_end)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace cipin::bench

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
