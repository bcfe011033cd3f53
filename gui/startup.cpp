#include "gui/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QString>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace cipin::gui {
namespace {

// The context's strings are static in Qt; only the text needs a copy.
struct held_message {
  QtMsgType type;
  const char* file;
  int line;
  const char* function;
  const char* category;
  QString text;
};

std::vector<held_message>& held() {
  static std::vector<held_message> messages;
  return messages;
}

// Qt says first why no platform could be set up (for the X11 one: "could not connect to display
// :1"), then that none could; the first is the reason worth a user's eyes.
QString reason_from(const QString& fatal) {
  for (const held_message& m : held()) {
    if (QByteArray(m.category ? m.category : "").startsWith("qt.qpa")) {
      QString reason = m.text.trimmed();
      if (reason.endsWith(QLatin1String("display")) && qEnvironmentVariableIsEmpty("DISPLAY")) {
        reason += QLatin1String(": DISPLAY is not set");
      }
      return reason;
    }
  }
  return fatal.section(QLatin1Char('\n'), 0, 0).trimmed();
}

void hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "cipin: cannot open a display (%s)\n",
                 reason_from(text).toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);  // Qt is half made; nothing of it may run its exit handlers
  }
  held().push_back({type, context.file, context.line, context.function, context.category, text});
}

}  // namespace

void prepare_process() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // The lowest free descriptor is the closed one.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) close(opened);
  }
  std::signal(SIGPIPE, SIG_IGN);
}

display_guard::display_guard() : previous_(qInstallMessageHandler(hold)) {}

display_guard::~display_guard() {
  qInstallMessageHandler(previous_);
  for (const held_message& m : held()) {
    qt_message_output(m.type, QMessageLogContext(m.file, m.line, m.function, m.category), m.text);
  }
  held().clear();
}

void choose_interface_font() {
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), font.family()});
  QApplication::setFont(font);
}

}  // namespace cipin::gui
