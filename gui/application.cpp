#include "gui/application.h"

#include <cstdio>
#include <exception>
#include <new>

namespace cipin::gui {

bool application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    std::fputs("cipin: out of memory: what was being done is left undone\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cipin: %s\n", e.what());
  }
  std::fflush(stderr);
  return false;
}

}  // namespace cipin::gui
