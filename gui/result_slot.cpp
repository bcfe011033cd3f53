#include "gui/result_slot.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <cmath>

#include "gui/text_units.h"

namespace cipin::gui {

result_slot::result_slot(QWidget* parent) : QLabel(parent) {
  // The panel under the slot is white; a slot keeps the toolkit's own label background, which
  // must be set as its own role or the panel's white would be inherited.
  QPalette own = palette();
  own.setColor(QPalette::Window, QApplication::palette(this).color(QPalette::Window));
  setPalette(own);
  setAutoFillBackground(true);
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setContentsMargins(0, 0, 0, 0);
}

void result_slot::prepare_entry(const QString& word, std::uint64_t count) {
  const QString count_text = QString::number(count);
  auto layout = std::make_unique<QTextLayout>();
  // A right-to-left word would otherwise pull the colon and the count to its left: the word is
  // laid out as an isolate (U+2068 .. U+2069) in a left-to-right line.
  layout->setText(QChar(0x2068) + word + QChar(0x2069) + QLatin1Char(':') + count_text);
  layout->setFont(font());
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setTextDirection(Qt::LeftToRight);
  layout->setTextOption(option);
  const line_metrics unit = laid_out_line(font());
  qreal y = 0, width = 0;
  layout->beginLayout();
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    line.setLineWidth(kWrapLength);
    // Each baseline where a line of Chinese and digits puts it, whatever font a glyph of this
    // line came from, so the slots of a row stand level.
    line.setPosition(QPointF(0, y + unit.ascent - line.ascent()));
    y += unit.height;
    width = std::max(width, line.naturalTextWidth());
  }
  layout->endLayout();
  prepared_text_ = word + QLatin1Char(':') + count_text;
  prepared_word_ = word;
  prepared_size_ = QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(y)));
  prepared_ = std::move(layout);
}

void result_slot::show_prepared() {
  if (!prepared_) return;
  layout_ = std::move(prepared_);
  word_ = prepared_word_;
  setText(prepared_text_);
  resize(prepared_size_);
  update();
}

void result_slot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  layout_->draw(&painter, QPointF(0, 0));
}

}  // namespace cipin::gui
