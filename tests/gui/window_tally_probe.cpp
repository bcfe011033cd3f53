// The window's tally as a program, for the tests that hold every door to one answer: each file
// named is counted by a press, then every word of `b` and its count is written,
// "word<TAB>count" a line, in rank order. How a file comes in:
//   (default)  its text (UTF-8) put into the text box as a paste would put it;
//   --open     opened as 打开文件… opens it: into the box, then pressed, or counted from the file
//              when it is too large for the box; a file the window refuses adds nothing;
//   --count    counted straight from the file (UTF-8), as a file too large for the box is.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <cstdio>
#include <cstring>

#include "gui/file_opening.h"
#include "gui/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::FILE* lines = std::fopen("/dev/null", "w");
  cipin::gui::main_window w(lines);
  const auto wait_for_the_count = [&] {
    while (w.counting()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  };
  int first = 1;
  const char* how = "";
  if (argc > 1 && (!std::strcmp(argv[1], "--open") || !std::strcmp(argv[1], "--count"))) {
    how = argv[1];
    first = 2;
  }
  for (int i = first; i < argc; ++i) {
    const QString path = QString::fromLocal8Bit(argv[i]);
    if (!std::strcmp(how, "--open")) {
      const bool into_box = cipin::gui::plan_opening(argv[i]).into_box;
      w.text_box()->clear();
      w.open_path(path);
      wait_for_the_count();
      if (into_box && !w.text_box()->document()->isEmpty()) w.cipin();
      continue;
    }
    if (!std::strcmp(how, "--count")) {
      w.count_file(path, "UTF-8");
      wait_for_the_count();
      continue;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "window_tally_probe: %s: cannot open\n", argv[i]);
      return 2;
    }
    w.text_box()->setPlainText(QString::fromUtf8(file.readAll()));
    w.cipin();
  }
  for (const cipin::ranking_entry& e : w.tally().rank(0)) {
    std::printf("%s\t%llu\n", e.word.c_str(), static_cast<unsigned long long>(e.count));
  }
  return 0;
}
