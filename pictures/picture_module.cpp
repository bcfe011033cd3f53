// The module cipin-cli loads to draw: Qt's GUI libraries come with it.
#include "pictures/picture_module.h"

#include <QGuiApplication>
#include <clocale>
#include <cstdio>
#include <string>
#include <type_traits>

namespace cipin {
namespace {

// Qt's warnings (a missing runtime folder, a font's quirks) are not faults of the drawing, which
// reports its own; only critical and fatal messages reach standard error.
void quiet_messages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::fprintf(stderr, "cipin-cli: Qt: %s\n", message.toLocal8Bit().constData());
  }
}

// The C locale as it is, put back when the object goes.
class saved_c_locale {
 public:
  saved_c_locale() : name_(std::setlocale(LC_ALL, nullptr)) {}
  ~saved_c_locale() { restore(); }
  void restore() const { std::setlocale(LC_ALL, name_.c_str()); }

 private:
  std::string name_;
};

// A Qt application for one call, on the offscreen platform whatever the environment says:
// pictures need fonts, never a display. Qt takes the options it reads out of argv, so each
// application gets its own copy. Making it sets the C locale from the environment for the whole
// process; the caller's is put back at once, so that numbers the caller writes keep their '.'
// and its error texts their language.
class offscreen_application {
 public:
  offscreen_application() : previous_(qInstallMessageHandler(quiet_messages)), app_(argc_, argv_) {
    locale_.restore();
  }
  ~offscreen_application() { qInstallMessageHandler(previous_); }

 private:
  saved_c_locale locale_;
  char name_[10] = "cipin-cli";
  char option_[10] = "-platform";
  char platform_[10] = "offscreen";
  char* argv_[4] = {name_, option_, platform_, nullptr};
  int argc_ = 3;
  QtMessageHandler previous_;
  QGuiApplication app_;
};

std::string check(const picture_request& request) {
  offscreen_application app;
  return check_picture_options(request.cloud, request.chart);
}

bool draw(const picture_request& request, std::vector<std::string>& report) {
  offscreen_application app;
  bool ok = true;
  // One line for what failed; else one for the words no font draws and one for those with no
  // room, however many they are.
  const auto note = [&](const std::string& path, const std::string& error,
                        const left_out_words& left_out) {
    if (!error.empty()) {
      report.push_back(path + ": " + error);
      ok = false;
      return;
    }
    const std::vector<std::string>& undrawable = left_out.undrawable;
    if (!undrawable.empty()) {
      std::string line =
          path + ": left out " +
          (undrawable.size() == 1 ? std::string("\"") + undrawable.front() + "\""
                                  : std::to_string(undrawable.size()) + " words (\"" +
                                        undrawable.front() + "\", ...)") +
          ": no installed font draws " + (undrawable.size() == 1 ? "it" : "them");
      report.push_back(std::move(line));
    }
    if (left_out.no_room > 0) {
      report.push_back(path + ": " + std::to_string(left_out.no_room) +
                       " words found no room; a larger --size or a smaller --max-words fits more");
    }
  };
  if (!request.cloud_path.empty()) {
    left_out_words left_out;
    const std::string error =
        save_cloud(request.words, request.cloud, request.cloud_path, left_out);
    note(request.cloud_path, error, left_out);
  }
  if (!request.chart_path.empty()) {
    left_out_words left_out;
    const std::string error =
        save_chart(request.words, request.chart, request.chart_path, left_out);
    note(request.chart_path, error, left_out);
  }
  return ok;
}

const picture_module kModule{check, draw};

}  // namespace
}  // namespace cipin

extern "C" __attribute__((visibility("default"))) const cipin::picture_module*
cipin_picture_module_v2(const char* stamp) {
  static_assert(std::is_same_v<decltype(&cipin_picture_module_v2), cipin::picture_module_entry>);
  return stamp && cipin::picture_module_stamp() == stamp ? &cipin::kModule : nullptr;
}
