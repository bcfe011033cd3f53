// The window: start-up to the first painted frame, and a press end to end against segmentation.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <ctime>
#include <string>

#include "bench_support.h"
#include "gui/main_window.h"
#include "segment/segmenter.h"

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
    long long start = monotonic_ns();
    std::optional<std::string> painted = run_probe(CIPIN_STARTUP_PROBE, nullptr, CIPIN_ASSETS_DIR);
    if (!painted) return state.SkipWithError("the probe did not report");
    state.SetIterationTime(static_cast<double>(std::stoll(*painted) - start) / 1e9);
  }
}
BENCHMARK(startup_to_first_frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A press over the benchmark text pasted in the box `state.range(0)` times over (read the box,
// count, show), against segmenting the same text: once (5.9 MB), and 9 times (53 MB, a paste
// larger than any article).
void press_end_to_end(benchmark::State& state) {
  std::string text;
  for (std::int64_t i = 0; i < state.range(0); ++i) text += bench_text();
  std::FILE* null = std::fopen("/dev/null", "w");
  gui::main_window window(null);
  window.text_box()->setPlainText(QString::fromStdString(text));
  segmenter seg;
  std::size_t tokens = 0;
  time_against_segmentation(
      state, [&] { seg.segment(text, [&](std::string_view) { ++tokens; }); },
      [&] { window.cipin(); });
  benchmark::DoNotOptimize(tokens);
  std::fclose(null);
}
BENCHMARK(press_end_to_end)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(press_end_to_end)->Arg(9)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
