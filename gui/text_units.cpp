#include "gui/text_units.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>
#include <memory>

namespace cipin::gui {
namespace {

// One line of `text` in `font`, laid out as a text box lays out its lines.
std::unique_ptr<QTextLayout> lay_out_line(const QString& text, const QFont& font) {
  auto layout = std::make_unique<QTextLayout>(text, font);
  layout->beginLayout();
  QTextLine line = layout->createLine();
  line.setLeadingIncluded(true);
  layout->endLayout();
  return layout;
}

// Text is laid out with fractional advances, so the units are summed unrounded: a rounded
// advance, 60 times over, would be off by up to 30 pixels.
QSize units(const QFont& font, int columns, int lines) {
  return {static_cast<int>(std::ceil(columns * character_width(font))),
          static_cast<int>(std::ceil(lines * laid_out_line(font).height))};
}

}  // namespace

line_metrics laid_out_line(const QFont& font) {
  const std::unique_ptr<QTextLayout> layout = lay_out_line(QStringLiteral("中0"), font);
  const QTextLine line = layout->lineAt(0);
  return {line.height(), line.ascent()};
}

qreal character_width(const QFont& font) {
  const std::unique_ptr<QTextLayout> layout = lay_out_line(QStringLiteral("中"), font);
  const QList<QGlyphRun> runs = layout->glyphRuns();
  if (!runs.isEmpty()) {
    const QRawFont drawing = runs.front().rawFont();
    const QList<quint32> zero = drawing.glyphIndexesForString(QStringLiteral("0"));
    if (drawing.isValid() && zero.size() == 1 && zero.front() != 0) {
      return drawing.advancesForGlyphIndexes(zero).front().x();
    }
  }
  // No font draws Chinese, or the one that does has no "0": the widget's own.
  return QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
}

QSize text_box_size(const QPlainTextEdit& box, int columns, int lines) {
  const int margin = static_cast<int>(std::ceil(box.document()->documentMargin()));
  const int frame = box.frameWidth();
  return units(box.font(), columns, lines) + QSize(2 * (frame + margin), 2 * (frame + margin));
}

QSize button_size(const QPushButton& button, int columns, int lines) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  return button.style()->sizeFromContents(QStyle::CT_PushButton, &option,
                                          units(button.font(), columns, lines), &button);
}

QSize label_size(const QLabel& label, int columns, int lines) {
  const QMargins m = label.contentsMargins();
  const int frame = label.frameWidth();
  return units(label.font(), columns, lines) +
         QSize(m.left() + m.right() + 2 * frame, m.top() + m.bottom() + 2 * frame);
}

}  // namespace cipin::gui
