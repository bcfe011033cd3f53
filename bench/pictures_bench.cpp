// Drawing a word cloud and a bar chart of the benchmark text's words, written to PNG files as
// cipin-cli writes them: layout, painting and encoding together.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <stdexcept>

#include "bench_support.h"
#include "count/word_counts.h"
#include "pictures/pictures.h"

namespace cipin::bench {
namespace {

const std::vector<picture_word>& top_words() {
  static const std::vector<picture_word> words = [] {
    word_counts counts;
    counts.add_words(bench_text());
    return picture_words(counts.rank(2000));
  }();
  return words;
}

QTemporaryDir& scratch() {
  static QTemporaryDir dir;
  return dir;
}

std::string scratch_path(const char* name) { return scratch().filePath(name).toStdString(); }

// A mask as people draw them: a dark ellipse on white.
std::string ellipse_mask() {
  const std::string path = scratch_path("mask.png");
  QImage mask(3000, 2000, QImage::Format_RGB32);
  mask.fill(Qt::white);
  {
    QPainter painter(&mask);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRect(100, 100, 2800, 1800));
  }
  if (!mask.save(QString::fromStdString(path))) throw std::runtime_error("cannot write the mask");
  return path;
}

void cloud(benchmark::State& state, const cloud_options& options) {
  const std::string path = scratch_path("cloud.png");
  left_out_words left_out;
  for (auto _ : state) {
    const std::string error = save_cloud(top_words(), options, path, left_out);
    if (!error.empty()) state.SkipWithError(error.c_str());
  }
  state.counters["drawn"] =
      double(options.max_words - left_out.undrawable.size() - left_out.no_room);
}

// 200 words on the default canvas.
void cloud_200_words_1200x800(benchmark::State& state) { cloud(state, cloud_options{}); }

// 2,000 words inside a mask on a poster.
void cloud_2000_words_mask_3000x2000(benchmark::State& state) {
  static const std::string mask = ellipse_mask();
  cloud_options options;
  options.width = 3000;
  options.height = 2000;
  options.size_given = true;
  options.max_words = 2000;
  options.mask_path = mask;
  cloud(state, options);
}

// The benchmark text's 200 words with a run of 3,000 letters (one token) ranked first: a word
// that fits at no size.
void cloud_200_words_after_a_long_token(benchmark::State& state) {
  std::vector<picture_word> words = top_words();
  words.insert(words.begin(), picture_word{std::string(3000, 'x'), words.front().weight * 2, ""});
  const std::string path = scratch_path("long.png");
  left_out_words left_out;
  for (auto _ : state) {
    const std::string error = save_cloud(words, cloud_options{}, path, left_out);
    if (!error.empty()) state.SkipWithError(error.c_str());
  }
}

void chart_20_bars(benchmark::State& state) {
  const std::string path = scratch_path("chart.png");
  left_out_words left_out;
  for (auto _ : state) {
    const std::string error = save_chart(top_words(), chart_options{}, path, left_out);
    if (!error.empty()) state.SkipWithError(error.c_str());
  }
}

BENCHMARK(cloud_200_words_1200x800)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(cloud_2000_words_mask_3000x2000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(cloud_200_words_after_a_long_token)->Unit(benchmark::kMillisecond);
BENCHMARK(chart_20_bars)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cipin::bench

int main(int argc, char** argv) {
  // Fonts, no display.
  int qt_argc = 3;
  char name[] = "pictures_bench", option[] = "-platform", platform[] = "offscreen";
  char* qt_argv[] = {name, option, platform, nullptr};
  QGuiApplication app(qt_argc, qt_argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
