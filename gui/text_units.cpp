#include "gui/text_units.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <cmath>

namespace cipin::gui {
namespace {

// Text is laid out with fractional advances, so the units are summed unrounded: a rounded
// advance, 60 times over, would be off by up to 30 pixels.
QSize units(const QFont& font, int columns, int lines) {
  const QFontMetricsF metrics(font);
  return {static_cast<int>(std::ceil(columns * metrics.horizontalAdvance(QLatin1Char('0')))),
          static_cast<int>(std::ceil(lines * metrics.lineSpacing()))};
}

}  // namespace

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
