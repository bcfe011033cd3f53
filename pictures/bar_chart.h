// bar_chart: a ranking as horizontal bars, the first word on top, each bar labelled with its word
// on the left and its value at its end, over a scale of round numbers.
//
//   cipin::chart_layout chart = cipin::lay_out_chart(words, font, size);
//   cipin::paint_chart(painter, chart);
//
// Threads: needs a QGuiApplication; on the thread that owns it.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <string>
#include <vector>

#include "pictures/pictures.h"

class QPainter;

namespace cipin {

struct chart_layout {
  QSize size;
  QFont font;  // the labels', sized
  std::vector<picture_word> bars;
  // Where the bars go: from x `left` (after the labels) to `right` (before the values), from y
  // `top` down to `bottom`, `pitch` pixels a bar; the scale from 0 to `scale_top` by `step`.
  int left = 0, right = 0, top = 0, bottom = 0;
  int gap = 0;  // between a label and its bar
  double pitch = 0, step = 1, scale_top = 1;
  // "" when the bars fit; else why not, and nothing is to be drawn.
  std::string no_room;
};

// kLeastPitch: the fewest pixels a bar may take, so that its label (8 pixels at least) stays
// legible.
inline constexpr int kLeastPitch = 16;

// chart_size: the size of a chart of `bars` bars when none is given: 1200 wide, 36 pixels a bar,
// and no taller than kLargestSide (the bars then take less each).
QSize chart_size(std::size_t bars);

// lay_out_chart: the chart of `words` (at least one, weights > 0) on a canvas of `size`, the
// labels in `font` sized to the bars; `no_room` says why not when the bars, their labels and
// the scale do not fit (fewer than kLeastPitch pixels a bar, or labels wider than the canvas).
// Throws std::bad_alloc.
chart_layout lay_out_chart(const std::vector<picture_word>& words, const QFont& font, QSize size);

// paint_chart: a white canvas, the scale, then the bars and their labels (only the canvas when
// they do not fit).
void paint_chart(QPainter& painter, const chart_layout& chart);

// nice_step: the step of a scale from 0 to `top` (> 0) in about five round steps: 1, 2 or 5
// times a power of ten.
double nice_step(double top);

}  // namespace cipin
