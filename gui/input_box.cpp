#include "gui/input_box.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextCursor>
#include <cstddef>
#include <cstdio>
#include <new>

#include "gui/application.h"

namespace cipin::gui {
namespace {

// Qt's document is not safe against memory running out half way through an insertion, so the
// room it will take is asked for first, and given back: a paste that could not get it throws
// std::bad_alloc here, before the box has changed. The write keeps the compiler from leaving out
// an allocation that is never used.
void ask_for_room(std::size_t bytes) {
  void* room = ::operator new(bytes);
  static_cast<volatile char*>(room)[0] = 0;
  ::operator delete(room);
}

// Files and other URLs are the window's to open, never text for the box: a drag that brings them
// is accepted here, over the box's own handling.
bool takes_urls(QDropEvent* event) {
  if (!event->mimeData()->hasUrls()) return false;
  event->acceptProposedAction();
  return true;
}

}  // namespace

bool input_box::replace_text(const QString& text) {
  try {
    ask_for_room(static_cast<std::size_t>(text.size()) * kDocumentBytesPerCharacter);
  } catch (const std::bad_alloc&) {
    std::fputs(kLeftUndone, stderr);
    std::fflush(stderr);
    return false;
  }
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(text);
  cursor.endEditBlock();
  setTextCursor(QTextCursor(document()));
  return true;
}

void input_box::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu(event->pos());
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
  menu->insertActions(first, leading_);
  if (first && !leading_.isEmpty()) menu->insertSeparator(first);
  menu->popup(event->globalPos());
}

void input_box::dragEnterEvent(QDragEnterEvent* event) {
  if (!takes_urls(event)) QPlainTextEdit::dragEnterEvent(event);
}

void input_box::dragMoveEvent(QDragMoveEvent* event) {
  if (!takes_urls(event)) QPlainTextEdit::dragMoveEvent(event);
}

void input_box::dropEvent(QDropEvent* event) {
  if (!takes_urls(event)) {
    QPlainTextEdit::dropEvent(event);
    return;
  }
  emit urls_dropped(event->mimeData()->urls());
}

bool input_box::canInsertFromMimeData(const QMimeData* source) const {
  return source && source->hasText() && QPlainTextEdit::canInsertFromMimeData(source);
}

void input_box::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return;
  // Qt's frames are not built for exceptions passing through them, so a paste that cannot get
  // its room is refused here, with the application's line.
  QMimeData fetched;
  try {
    // A clipboard's data is fetched from its owner each time it is asked for, so it is fetched
    // once: a second transfer would cost the time and memory again, and its owner may be gone.
    const QString text = source->text();
    ask_for_room(static_cast<std::size_t>(text.size()) * kDocumentBytesPerCharacter);
    fetched.setText(text);
  } catch (const std::bad_alloc&) {
    std::fputs(kLeftUndone, stderr);
    std::fflush(stderr);
    return;
  }
  QPlainTextEdit::insertFromMimeData(&fetched);
}

}  // namespace cipin::gui
