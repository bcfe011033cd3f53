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
//
// The box's context menu begins with the entries the window gives it (set_leading_actions), then
// Qt's own. Files dropped on the box are handed to the window (urls_dropped), never inserted as
// text.
#pragma once

#include <QList>
#include <QPlainTextEdit>
#include <QUrl>
#include <cstddef>

namespace cipin::gui {

// What the document takes for each character inserted (its text, blocks and their layouts),
// with room to spare: the benchmark text costs 25 to 28 bytes a character.
inline constexpr std::size_t kDocumentBytesPerCharacter = 64;

class input_box : public QPlainTextEdit {
  Q_OBJECT

 public:
  using QPlainTextEdit::QPlainTextEdit;

  // set_leading_actions: the entries put at the top of the context menu, before Qt's own.
  void set_leading_actions(QList<QAction*> actions) { leading_ = std::move(actions); }

  // replace_text: replaces the whole text by `text`, as one step that Ctrl+Z undoes. False, with
  // the line a paste writes, when the document cannot get its room: the box is then as it was.
  bool replace_text(const QString& text);

 signals:
  // urls_dropped: what was dropped on the box when it names files or other URLs.
  void urls_dropped(const QList<QUrl>& urls);

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QList<QAction*> leading_;
};

}  // namespace cipin::gui
