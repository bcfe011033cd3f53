// The window's tally as a program, for the tests that hold every door to one answer: each file
// named (UTF-8) is put into the text box as a paste would put it and counted by a press; then
// every word of `b` and its count is written, "word<TAB>count" a line, in rank order.
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <cstdio>

#include "gui/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::FILE* lines = std::fopen("/dev/null", "w");
  cipin::gui::main_window w(lines);
  for (int i = 1; i < argc; ++i) {
    QFile file(QString::fromLocal8Bit(argv[i]));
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
