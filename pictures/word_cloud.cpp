#include "pictures/word_cloud.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>

namespace cipin {
namespace {

// A seeded generator whose numbers are the same on every machine and library (the standard
// distributions are not), so that a seed gives the same picture everywhere.
class seeded_numbers {
 public:
  explicit seeded_numbers(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {  // splitmix64
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // below: a number in [0, n), n > 0; its bias is below n / 2^64.
  std::uint64_t below(std::uint64_t n) { return next() % n; }

 private:
  std::uint64_t state_;
};

// Dark enough to read on white, far enough apart to tell neighbours apart.
constexpr std::array<QRgb, 8> kPalette = {0xff2b6cb0, 0xffc53030, 0xff2f855a, 0xff6b46c1,
                                          0xffdd6b20, 0xff2c7a7b, 0xffb83280, 0xff744210};
constexpr double kVerticalShare = 0.1;
constexpr double kRelativeScaling = 0.5;  // how far sizes follow weights (1) or rank (0)
constexpr double kFill = 1.5;             // the share of the free pixels the words' squares aim at

// next_size: a word's size over the size of the word before it, from their weights.
double next_size(double weight, double weight_before) {
  return kRelativeScaling * std::min(1.0, weight / weight_before) + (1 - kRelativeScaling);
}

// Unhinted, so that an outline's shape does not depend on the size it was taken at.
QFont sized(const QFont& font, int pixel_size) {
  QFont f(font);
  f.setPixelSize(pixel_size);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

// The size a word's outline is taken at once, then scaled to each size tried.
constexpr int kOutlineSize = 1000;

// word_outline: `text` in `font` as a path at kOutlineSize pixels, its baseline from (0, 0).
// Qt's own text drawing may put a word's pixels slightly differently once other sizes of its
// font have been drawn, so words are drawn as outlines taken from the glyphs' design (unscaled)
// shapes and advances, which always give the same pixels, and scale exactly.
QPainterPath word_outline(const QFont& font, const QString& text) {
  QTextLayout layout(text, sized(font, kOutlineSize));
  QTextOption option;
  option.setUseDesignMetrics(true);
  layout.setTextOption(option);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  QPainterPath path;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    const QRawFont raw = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
      path.addPath(raw.pathForGlyph(glyphs[i]).translated(positions[i].x(),
                                                          positions[i].y() - line.ascent()));
    }
  }
  return path;
}

// The outline at `pixel_size`, turned a quarter anticlockwise when `vertical`.
QPainterPath sized_outline(const QPainterPath& outline, int pixel_size, bool vertical) {
  QTransform t;
  if (vertical) t.rotate(-90);
  t.scale(double(pixel_size) / kOutlineSize, double(pixel_size) / kOutlineSize);
  return t.map(outline);
}

// A word drawn alone: its ink and where its outline starts in that picture.
struct word_picture {
  QPainterPath outline;
  QImage ink;  // Format_Alpha8, cropped to the ink
  QPoint origin;
};

// draw_alone: the word whose outline, at the size tried, is `outline`.
word_picture draw_alone(QPainterPath outline) {
  const QRect box = outline.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2);
  QImage image(box.size(), QImage::Format_Alpha8);
  if (image.isNull() || box.isEmpty()) return {};
  image.fill(0);
  const QPoint origin = -box.topLeft();
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline.translated(origin), Qt::black);
  }
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const uchar* row = image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      if (!row[x]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  const QRect ink(QPoint(left, top), QPoint(right, bottom));
  return {std::move(outline), image.copy(ink), origin - ink.topLeft()};
}

// The canvas as cells of `cell` pixels, each blocked or free, and the integral image of the
// blocked ones, so that whether a box is all free costs four lookups.
class cell_grid {
 public:
  cell_grid(QSize size, int cell, const QImage& free)
      : cell_(cell),
        width_(size.width() / cell),
        height_(size.height() / cell),
        blocked_(std::size_t(width_) * height_, 0),
        sums_(std::size_t(width_ + 1) * (height_ + 1), 0) {
    if (!free.isNull()) {
      for (int y = 0; y < height_ * cell; ++y) {
        const uchar* row = free.constScanLine(y);
        for (int x = 0; x < width_ * cell; ++x) {
          if (!row[x]) blocked_[std::size_t(y / cell) * width_ + x / cell] = 1;
        }
      }
    }
    resum(0, 0);
  }

  int cell() const { return cell_; }

  // place: a free place for a box of w x h cells, drawn at random among them all; false when
  // there is none.
  bool place(int w, int h, seeded_numbers& numbers, int& at_x, int& at_y) {
    if (w > width_ || h > height_) return false;
    for (const auto& [fw, fh] : failed_) {
      if (w >= fw && h >= fh) return false;  // cells only ever fill up
    }
    const int places = width_ - w + 1;
    row_counts_.assign(std::size_t(height_ - h + 1), 0);
    std::uint64_t total = 0;
    for (int y = 0; y + h <= height_; ++y) {
      const std::uint32_t* a = row(y);
      const std::uint32_t* b = row(y + h);
      std::uint32_t n = 0;
      for (int x = 0; x < places; ++x) n += (b[x + w] - a[x + w] - b[x] + a[x]) == 0;
      row_counts_[y] = n;
      total += n;
    }
    if (total == 0) {
      failed_.emplace_back(w, h);
      return false;
    }
    std::uint64_t pick = numbers.below(total);
    int y = 0;
    while (pick >= row_counts_[y]) pick -= row_counts_[y++];
    const std::uint32_t* a = row(y);
    const std::uint32_t* b = row(y + h);
    for (int x = 0;; ++x) {
      if ((b[x + w] - a[x + w] - b[x] + a[x]) == 0 && pick-- == 0) {
        at_x = x;
        at_y = y;
        return true;
      }
    }
  }

  // block: blocks the cells under the ink of `ink` (Format_Alpha8) with its top left at cell
  // (x, y), and one cell around them, so that words never touch.
  void block(const QImage& ink, int x, int y) {
    const int w = (ink.width() + cell_ - 1) / cell_;
    const int h = (ink.height() + cell_ - 1) / cell_;
    std::vector<char> inked(std::size_t(w) * h, 0);
    for (int py = 0; py < ink.height(); ++py) {
      const uchar* line = ink.constScanLine(py);
      for (int px = 0; px < ink.width(); ++px) {
        if (line[px]) inked[std::size_t(py / cell_) * w + px / cell_] = 1;
      }
    }
    for (int cy = 0; cy < h; ++cy) {
      for (int cx = 0; cx < w; ++cx) {
        if (!inked[std::size_t(cy) * w + cx]) continue;
        for (int gy = std::max(0, y + cy - 1); gy <= std::min(height_ - 1, y + cy + 1); ++gy) {
          for (int gx = std::max(0, x + cx - 1); gx <= std::min(width_ - 1, x + cx + 1); ++gx) {
            blocked_[std::size_t(gy) * width_ + gx] = 1;
          }
        }
      }
    }
    resum(std::max(0, x - 1), std::max(0, y - 1));
  }

 private:
  std::uint32_t* row(int y) { return sums_.data() + std::size_t(y) * (width_ + 1); }

  // Sums again what changed: every sum right of and below cell (x0, y0).
  void resum(int x0, int y0) {
    for (int y = y0; y < height_; ++y) {
      const std::uint32_t* above = row(y);
      std::uint32_t* sums = row(y + 1);
      const char* cells = blocked_.data() + std::size_t(y) * width_;
      std::uint32_t left = sums[x0] - above[x0];
      for (int x = x0; x < width_; ++x) {
        left += std::uint32_t(cells[x]);
        sums[x + 1] = above[x + 1] + left;
      }
    }
  }

  int cell_, width_, height_;
  std::vector<char> blocked_;
  std::vector<std::uint32_t> sums_;  // (height_ + 1) rows of width_ + 1
  std::vector<std::uint32_t> row_counts_;
  std::vector<std::pair<int, int>> failed_;
};

// The share of the canvas that may take ink.
double free_share(const QImage& free, QSize size) {
  if (free.isNull()) return 1;
  std::uint64_t n = 0;
  for (int y = 0; y < size.height(); ++y) {
    const uchar* row = free.constScanLine(y);
    for (int x = 0; x < size.width(); ++x) n += row[x] != 0;
  }
  return double(n) / (double(size.width()) * size.height());
}

// The first word's size: at most `largest`, and small enough that the em squares of the words,
// at the sizes their weights give them, would cover about kFill times the `free` pixels (an em
// square a wide character, half of one for others): glyphs leave much of their squares empty, so
// that fills the canvas without crowding words out.
double first_size(const std::vector<picture_word>& words, std::size_t max_words, double free,
                  int smallest, int largest) {
  const std::size_t n = std::min(words.size(), max_words);
  std::vector<double> ems(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    for (const QChar c : QString::fromStdString(words[i].word))
      ems[i] += c.unicode() >= 0x1100 ? 1 : 0.5;
  }
  const auto area = [&](double first) {
    double total = 0, size = first;
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) size *= next_size(words[i].weight, words[i - 1].weight);
      const double s = std::max(size, double(smallest));
      total += ems[i] * s * s;
    }
    return total;
  };
  double low = smallest, high = std::max(smallest, largest);
  if (area(high) <= kFill * free) return high;
  for (int i = 0; i < 24; ++i) {
    const double middle = (low + high) / 2;
    (area(middle) <= kFill * free ? low : high) = middle;
  }
  return low;
}

}  // namespace

bool can_draw(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  if (runs.isEmpty()) return false;
  for (const QGlyphRun& run : runs) {
    for (const quint32 glyph : run.glyphIndexes()) {
      if (glyph == 0) return false;
    }
  }
  return true;
}

void paint_word(QPainter& painter, const placed_word& word) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(word.outline.translated(word.origin), word.colour);
}

void write_word(QPainter& painter, const QFont& font, const placed_word& word) {
  painter.save();
  painter.setFont(sized(font, word.pixel_size));
  painter.setPen(word.colour);
  painter.translate(word.origin);
  if (word.vertical) painter.rotate(-90);
  painter.drawText(QPoint(0, 0), word.text);
  painter.restore();
}

void paint_cloud(QPainter& painter, const cloud_layout& layout, bool as_text) {
  painter.fillRect(QRect(QPoint(0, 0), layout.size), Qt::white);
  for (const placed_word& word : layout.words) {
    if (as_text) {
      write_word(painter, layout.font, word);
    } else {
      paint_word(painter, word);
    }
  }
}

QImage free_pixels(const QImage& mask, QSize size) {
  const QImage scaled = mask.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                            .convertToFormat(QImage::Format_ARGB32);
  QImage free(size, QImage::Format_Grayscale8);
  // Qt reports a failed allocation as a null image, never by throwing.
  if (scaled.isNull() || free.isNull()) return {};
  for (int y = 0; y < size.height(); ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
    uchar* out = free.scanLine(y);
    for (int x = 0; x < size.width(); ++x) {
      const QRgb p = in[x];
      const bool white = qRed(p) >= 250 && qGreen(p) >= 250 && qBlue(p) >= 250;
      out[x] = qAlpha(p) != 0 && !white ? 255 : 0;
    }
  }
  return free;
}

cloud_layout lay_out_cloud(const std::vector<picture_word>& words, const QFont& font, QSize size,
                           const QImage& free, std::uint64_t seed, std::size_t max_words) {
  cloud_layout layout{size, font, {}, {}};
  // About 240,000 cells whatever the canvas, so a search costs the same on a poster.
  const int cell =
      std::max(1, int(std::lround(std::sqrt(double(size.width()) * size.height() / 240000.0))));
  cell_grid grid(size, cell, free);
  seeded_numbers numbers(seed);
  const int shortest = std::min(size.width(), size.height());
  const int smallest = std::max(6, shortest / 300);
  double size_before =
      first_size(words, max_words, free_share(free, size) * size.width() * size.height(), smallest,
                 shortest / 2);
  double weight_before = 0;
  // Only the first max_words may enter: a word with no room leaves its place empty rather than
  // let one ranked below them in.
  for (std::size_t i = 0; i < std::min(words.size(), max_words); ++i) {
    const picture_word& w = words[i];
    const QString text = QString::fromStdString(w.word);
    if (!can_draw(font, text)) {
      layout.left_out.undrawable.push_back(w.word);
      continue;
    }
    double wanted = size_before;
    if (weight_before > 0) wanted *= next_size(w.weight, weight_before);
    const QPainterPath outline = word_outline(font, text);
    const bool vertical_first = numbers.below(1 << 20) < kVerticalShare * (1 << 20);
    bool placed = false;
    for (int pixels = std::max(smallest, int(std::lround(wanted))); !placed && pixels >= smallest;
         pixels -= std::max(1, pixels / 10)) {
      for (const bool vertical : {vertical_first, !vertical_first}) {
        // The ink lies within 2 pixels of the outline's bounds: a word whose bounds cannot fit
        // is passed over before it is drawn (a run of letters is one long token, and drawing it
        // at every size tried would cost gigabytes).
        QPainterPath sized = sized_outline(outline, pixels, vertical);
        const QRectF bounds = sized.boundingRect();
        if (bounds.width() - 2 > size.width() || bounds.height() - 2 > size.height()) continue;
        if (!vertical && bounds.width() - 2 > size.width() * 0.9) continue;
        word_picture alone = draw_alone(std::move(sized));
        if (alone.ink.isNull()) break;
        if (!vertical && alone.ink.width() > size.width() * 0.9) continue;
        int x = 0, y = 0;
        if (!grid.place((alone.ink.width() + cell - 1) / cell,
                        (alone.ink.height() + cell - 1) / cell, numbers, x, y)) {
          continue;
        }
        grid.block(alone.ink, x, y);
        const QPoint top_left(x * cell, y * cell);
        const QColor colour = QColor::fromRgb(kPalette[numbers.below(kPalette.size())]);
        layout.words.push_back(placed_word{text, pixels, vertical, top_left + alone.origin,
                                           QRect(top_left, alone.ink.size()), colour,
                                           std::move(alone.outline)});
        size_before = pixels;
        weight_before = w.weight;
        placed = true;
        break;
      }
    }
    if (!placed) ++layout.left_out.no_room;
  }
  return layout;
}

}  // namespace cipin
