// input_box: the class of `shuru`, a plain multi-line text box that survives a paste from an
// empty clipboard or selection.
//
// With no owner of the clipboard (nothing copied since login, or the program that copied has
// quit), Qt 6.4 hands the box missing or empty mime data on Ctrl+V, Shift+Insert or a middle
// click, and its own insertion then crashes. Here such a paste inserts nothing.
//
// A paste costs the document far more than its text (kDocumentBytesPerCharacter), and Qt's
// document is left broken when memory runs out inside it. So a paste first asks for that much
// memory: when it cannot be had, the paste is refused before the box changes, with the line
// application.h writes for an action left undone, and the window goes on. The clipboard's text is
// fetched from its owner once: each fetch is a whole transfer, and a second may find the owner
// gone.
#pragma once

#include <QPlainTextEdit>
#include <cstddef>

namespace cipin::gui {

// What the document takes for each character inserted (its text, blocks and their layouts),
// with room to spare: the benchmark text costs 25 to 28 bytes a character.
inline constexpr std::size_t kDocumentBytesPerCharacter = 64;

class input_box : public QPlainTextEdit {
  Q_OBJECT

 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace cipin::gui
