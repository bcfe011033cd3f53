#include "gui/input_box.h"

#include <QMimeData>

namespace cipin::gui {

bool input_box::canInsertFromMimeData(const QMimeData* source) const {
  return source && source->hasText() && QPlainTextEdit::canInsertFromMimeData(source);
}

void input_box::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return;
  QPlainTextEdit::insertFromMimeData(source);
}

}  // namespace cipin::gui
