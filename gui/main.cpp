// cipin: the window that finds the most frequent words of a Chinese text.
#include <QApplication>

#include "gui/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  cipin::gui::main_window window;
  window.show();
  return app.exec();
}
