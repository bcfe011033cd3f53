/*
 * Turns a ranking into bar geometry and then into painted pixels, in two separate steps. The
 * layout step measures the labels and values in the sized font and fixes the bar area and the
 * scale, or records in no_room why the bars do not fit. The painting step reads only that layout,
 * so the same layout paints the same way on any painter. When no size is given, chart_size
 * supplies one first, using the same margins the layout subtracts.
 */
#include "pictures/bar_chart.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace cipin {
namespace {

constexpr int kBarPitch = 36;  // pixels a bar takes when the height is not given
constexpr int kTopMargin = 24;
constexpr int kBottomMargin = 44;  // room for the scale's numbers
constexpr QRgb kBar = 0xff4c78a8;
constexpr QRgb kGrid = 0xffdddddd;
constexpr QRgb kText = 0xff222222;

// A number of the scale: as many decimals as its step needs, or, for steps too small or too
// large to write that way (keyword weights may be anything), three significant digits with an
// exponent.
QString scale_number(double value, double step) {
  if (step < 1e-4 || step >= 1e9) return QString::number(value, 'g', 3);
  // The 1e-9 absorbs rounding in log10, so that a step of 0.1 gets one decimal and not two; 0.05
  // gives ceil(1.301) = 2.
  const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
  return QString::number(value, 'f', decimals);
}

}  // namespace

QSize chart_size(std::size_t bars) {
  // At least one row, so that zero bars still give a valid size, and at most (10000 - 24 - 44) /
  // 36 = 275 rows; 20 bars give 24 + 44 + 720 = 788 pixels.
  const std::size_t rows =
      std::clamp<std::size_t>(bars, 1, (kLargestSide - kTopMargin - kBottomMargin) / kBarPitch);
  return QSize(1200, int(kTopMargin + kBottomMargin + rows * kBarPitch));
}

// Rounds a fifth of top up to the next 1, 2, 5 or 10 times its power of ten: 37 gives 7.4, hence
// 10; 12 gives 2.4, hence 5. Zero or less has no usable logarithm, so callers must rule it out.
double nice_step(double top) {
  const double rough = top / 5;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0}) {
    if (m * power >= rough) return m * power;
  }
  return 10 * power;
}

chart_layout lay_out_chart(const std::vector<picture_word>& words, const QFont& font, QSize size) {
  chart_layout chart{size, font, words};
  chart.top = kTopMargin;
  chart.bottom = size.height() - kBottomMargin;
  // The empty case is split off to avoid dividing by zero; it is refused just below.
  chart.pitch = words.empty() ? kBarPitch : double(chart.bottom - chart.top) / double(words.size());
  if (words.empty() || chart.pitch < kLeastPitch) {
    chart.no_room = "no room for " + std::to_string(words.size()) + " bars on " +
                    std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                    " pixels: each needs " + std::to_string(kLeastPitch) +
                    " pixels of height; ask for fewer (--top) or a taller --size";
    return chart;
  }
  chart.font.setPixelSize(std::clamp(int(chart.pitch * 0.5), 8, 40));
  const QFontMetrics metrics(chart.font);
  const int gap = chart.gap = metrics.height() / 2;
  int label_width = 0, value_width = 0;
  double most = 0;
  for (const picture_word& bar : words) {
    label_width =
        std::max(label_width, metrics.horizontalAdvance(QString::fromStdString(bar.word)));
    value_width =
        std::max(value_width, metrics.horizontalAdvance(QString::fromStdString(bar.value)));
    most = std::max(most, bar.weight);
  }
  const int w = size.width();
  // Long labels may take at most two fifths of the width, 480 pixels of 1200, which leaves space
  // for the bars.
  chart.left = std::min(label_width + 2 * gap, w * 2 / 5);
  chart.right = w - value_width - 2 * gap;
  // A bar needs some length to show its weight beside the others.
  if (chart.right - chart.left < w / 5 || !(most > 0)) {
    chart.no_room = "no room for the bars on " + std::to_string(size.width()) + "x" +
                    std::to_string(size.height()) +
                    " pixels beside their labels; a wider --size fits them";
    return chart;
  }
  // The return above guarantees most > 0, which nice_step needs.
  chart.step = nice_step(most);
  // Rounded up to whole steps, so the longest bar never passes the last grid line: 37 with step 10
  // gives 40.
  chart.scale_top = std::ceil(most / chart.step) * chart.step;
  return chart;
}

void paint_chart(QPainter& painter, const chart_layout& chart) {
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  painter.fillRect(QRect(QPoint(0, 0), chart.size), Qt::white);
  if (!chart.no_room.empty()) return;
  painter.setFont(chart.font);
  const int gap = chart.gap;
  const int w = chart.size.width();
  const int left = chart.left, right = chart.right, top = chart.top, bottom = chart.bottom;
  const double step = chart.step, scale_top = chart.scale_top;
  const auto x_of = [&](double value) { return left + (right - left) * (value / scale_top); };

  // The scale: a line and a number at each step, under the bars.
  for (int i = 0; i * step <= scale_top * (1 + 1e-9); ++i) {
    const double x = x_of(i * step);
    painter.setPen(QColor::fromRgb(kGrid));
    painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    painter.setPen(QColor::fromRgb(kText));
    const QString number = scale_number(i * step, step);
    // The box is centred on the grid line, which puts the number under it, and ends 4 pixels above
    // the canvas edge.
    painter.drawText(QRectF(x - 100, bottom + 4, 200, kBottomMargin - 8),
                     Qt::AlignHCenter | Qt::AlignTop, number);
  }
  const double pitch = chart.pitch;
  for (std::size_t i = 0; i < chart.bars.size(); ++i) {
    const picture_word& bar = chart.bars[i];
    const double y = top + pitch * double(i);
    const double end = x_of(bar.weight);
    // The bar fills the middle 70% of its row, leaving 15% free above and below; a tiny weight
    // still shows as one pixel.
    painter.fillRect(QRectF(left, y + pitch * 0.15, std::max(1.0, end - left), pitch * 0.7),
                     QColor::fromRgb(kBar));
    painter.setPen(QColor::fromRgb(kText));
    painter.drawText(QRectF(0, y, left - gap, pitch), Qt::AlignRight | Qt::AlignVCenter,
                     QString::fromStdString(bar.word));
    painter.drawText(QRectF(end + gap, y, w - end - gap, pitch), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(bar.value));
  }
}

}  // namespace cipin
