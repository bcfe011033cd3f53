// application: cipin's QApplication, the one place where a failure in the window's event handling
// is caught: reported on standard error in one line and survived, so a paste or any other action
// that runs out of memory ends alone and the window goes on.
#pragma once

#include <QApplication>

namespace cipin::gui {

// The line on standard error for an action that ran out of memory and was left undone.
inline constexpr const char* kLeftUndone =
    "cipin: out of memory: what was being done is left undone\n";

class application : public QApplication {
  Q_OBJECT

 public:
  using QApplication::QApplication;

  // notify: delivers the event as QApplication does; a std::exception thrown while it is handled
  // ends only that handling, with one line "cipin: REASON" on standard error ("out of memory:
  // what was being done is left undone" for std::bad_alloc).
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace cipin::gui
