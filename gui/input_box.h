// input_box: the class of `shuru`, a plain multi-line text box that survives a paste from an
// empty clipboard or selection.
//
// With no owner of the clipboard (nothing copied since login, or the program that copied has
// quit), Qt 6.4 hands the box missing or empty mime data on Ctrl+V, Shift+Insert or a middle
// click, and its own insertion then crashes. Here such a paste inserts nothing.
#pragma once

#include <QPlainTextEdit>

namespace cipin::gui {

class input_box : public QPlainTextEdit {
  Q_OBJECT

 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace cipin::gui
