#include "gui/result_slot.h"

#include <QApplication>
#include <QPainter>
#include <QTextOption>
#include <cmath>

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

void result_slot::show_text(const QString& text) {
  setText(text);
  layout_.setText(text);
  layout_.setFont(font());
  QTextOption option(Qt::AlignLeft);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout_.setTextOption(option);
  layout_.beginLayout();
  qreal y = 0, width = 0;
  for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
    line.setLineWidth(kWrapLength);
    line.setPosition(QPointF(0, y));
    y += line.height();
    width = std::max(width, line.naturalTextWidth());
  }
  layout_.endLayout();
  resize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(y)));
  update();
}

void result_slot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  layout_.draw(&painter, QPointF(0, 0));
}

}  // namespace cipin::gui
