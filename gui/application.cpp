/*
 * Turns a std::exception thrown during event delivery into a line on standard error and a false
 * return; other exception types pass through.
 */
#include "gui/application.h"

#include <cstdio>
#include <exception>
#include <new>

namespace cipin::gui {

bool application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    std::fputs(kLeftUndone, stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cipin: %s\n", e.what());
  }
  std::fflush(stderr);
  return false;
}

}  // namespace cipin::gui
