// Words of any bytes (the input split at newlines, the first byte choosing the canvas and the
// seed) laid out as a word cloud and drawn as a bar chart: no crash, every placed word's ink
// inside the canvas and the box its layout gives it, no pixel inked by two words, sizes never
// growing down the ranking, and every word either placed or left out.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pictures/bar_chart.h"
#include "pictures/word_cloud.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Fonts, never a display; made once for the whole run.
  static int argc = 3;
  static char name[] = "fuzz_pictures", option[] = "-platform", platform[] = "offscreen";
  static char* argv[] = {name, option, platform, nullptr};
  static QGuiApplication app(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t shape = data[0];
  std::vector<cipin::picture_word> words;
  std::string word;
  for (std::size_t i = 1; i <= size && words.size() < 40; ++i) {
    if (i == size || data[i] == '\n') {
      if (!word.empty()) {
        const double weight = 100.0 / double(words.size() + 1) + (shape & 3);
        words.push_back({word, weight, std::to_string(words.size())});
      }
      word.clear();
    } else {
      word.push_back(char(data[i]));
    }
  }
  const QSize canvas(120 + 40 * (shape & 7), 80 + 30 * ((shape >> 3) & 3));
  const QFont font(QStringLiteral("Noto Sans CJK SC"));
  const cipin::cloud_layout layout =
      cipin::lay_out_cloud(words, font, canvas, {}, shape >> 5, words.size());
  require(layout.words.size() + layout.left_out.undrawable.size() + layout.left_out.no_room ==
          words.size());
  std::vector<std::uint8_t> inked(std::size_t(canvas.width()) * canvas.height(), 0);
  for (std::size_t i = 0; i < layout.words.size(); ++i) {
    const cipin::placed_word& w = layout.words[i];
    if (i > 0) require(w.pixel_size <= layout.words[i - 1].pixel_size);
    require(QRect(QPoint(0, 0), canvas).contains(w.ink));
    QImage alone(canvas, QImage::Format_Alpha8);
    alone.fill(0);
    {
      QPainter painter(&alone);
      cipin::paint_word(painter, w);
    }
    for (int y = 0; y < canvas.height(); ++y) {
      const uchar* row = alone.constScanLine(y);
      for (int x = 0; x < canvas.width(); ++x) {
        if (!row[x]) continue;
        require(w.ink.contains(x, y));
        std::uint8_t& o = inked[std::size_t(y) * canvas.width() + x];
        require(o == 0);
        o = 1;
      }
    }
  }
  if (!words.empty()) {
    QImage chart(canvas, QImage::Format_RGB32);
    QPainter painter(&chart);
    cipin::paint_chart(painter, cipin::lay_out_chart(words, font, canvas));
  }
  return 0;
}
