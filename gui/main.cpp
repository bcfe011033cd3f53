// cipin: the window that finds the most frequent words of a Chinese text.
#include <cstdio>
#include <optional>

#include "gui/application.h"
#include "gui/main_window.h"
#include "gui/qt_translations.h"
#include "gui/side_panel.h"
#include "gui/startup.h"

int main(int argc, char** argv) {
  cipin::gui::prepare_process();
  std::optional<cipin::gui::application> app;
  {
    cipin::gui::display_guard guard;
    app.emplace(argc, argv);
  }
  cipin::gui::install_qt_translations();
  cipin::gui::choose_interface_font();
  cipin::gui::side_panel_pictures pictures;  // outlives the window and its labels
  cipin::gui::main_window window;
  cipin::gui::side_panel panel = cipin::gui::build_side_panel(window, pictures);
  if (!panel.error.isEmpty()) {
    std::fprintf(stderr, "cipin: %s\n", panel.error.toUtf8().constData());
    return 1;
  }
  window.show();
  return app->exec();
}
