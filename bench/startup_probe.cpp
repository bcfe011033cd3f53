// Starts the window as cipin's main() does and, at the first paint of the window, prints the
// CLOCK_MONOTONIC time in nanoseconds and exits. The start-up benchmark runs it.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <ctime>

#include "gui/main_window.h"
#include "gui/side_panel.h"

namespace {

class first_paint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      timespec now;
      clock_gettime(CLOCK_MONOTONIC, &now);
      std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec);
      std::fflush(stdout);
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::FILE* null = std::fopen("/dev/null", "w");
  cipin::gui::side_panel_pictures pictures;
  cipin::gui::main_window window(null);
  if (!cipin::gui::build_side_panel(window, pictures).error.isEmpty()) return 1;
  first_paint probe;
  window.installEventFilter(&probe);
  window.show();
  return app.exec();
}
