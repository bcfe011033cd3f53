// The window: start-up to the first painted frame, a press end to end against segmentation, and a
// file too large for the box counted from the window against cipin-cli on the same file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "gui/file_count.h"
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

// A file of about 100 MB (the benchmark text repeated), too large for the box, opened from the
// window: counted from the file on every core, added to the tally and ranked, as a press; and
// cipin-cli on the same file (every core, a whole process), in turn. "vs_cli" is the median of
// the runs' ratios of the window's time to cipin-cli's.
void file_from_the_window_vs_cli(benchmark::State& state) {
  const std::string path = std::string(CIPIN_BENCH_TEXT) + ".100mb";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; written < 100'000'000; written += bench_text().size()) {
      out.write(bench_text().data(), static_cast<std::streamsize>(bench_text().size()));
    }
  }
  std::FILE* null = std::fopen("/dev/null", "w");
  std::vector<double> ratios;
  for (auto _ : state) {
    // A window a run: each count is a first press, as cipin-cli's run is.
    gui::main_window window(null);
    const auto start = std::chrono::steady_clock::now();
    window.open_path(QString::fromStdString(path));
    if (gui::file_count* count = window.counting()) {
      QEventLoop until_counted;
      QObject::connect(count, &gui::file_count::finished, &until_counted, &QEventLoop::quit,
                       Qt::QueuedConnection);
      until_counted.exec();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (window.tally().words() == 0) return state.SkipWithError("the window counted nothing");
    const run_result cli = run_program(CIPIN_CLI, {path});
    if (!cli.ok) return state.SkipWithError("cipin-cli failed");
    ratios.push_back(seconds / cli.seconds);
    state.SetIterationTime(seconds);
  }
  std::fclose(null);
  std::remove(path.c_str());
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  state.counters["vs_cli"] = ratios[ratios.size() / 2];
}
BENCHMARK(file_from_the_window_vs_cli)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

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
