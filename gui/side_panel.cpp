#include "gui/side_panel.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFont>
#include <QImageReader>
#include <QLabel>
#include <cstdio>

#include "gui/main_window.h"
#include "gui/text_units.h"

namespace cipin::gui {
namespace {

// 宋体 where it is installed; elsewhere the nearest Song-style face, then any CJK face.
const QStringList kSongFamilies = {QStringLiteral("宋体"), QStringLiteral("SimSun"),
                                   QStringLiteral("Noto Serif CJK SC"),
                                   QStringLiteral("Noto Sans CJK SC")};

QLabel* white_text_label(QWidget* parent, const QString& text, int points, int columns, QPoint at) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setFamilies(kSongFamilies);
  font.setPointSize(points);
  label->setFont(font);
  QPalette white = label->palette();
  white.setColor(QPalette::Window, Qt::white);
  label->setPalette(white);
  label->setAutoFillBackground(true);
  label->setAlignment(Qt::AlignCenter);
  label->resize(label_size(*label, columns, 1));
  label->move(at);
  return label;
}

// Image decoders also report a damaged file themselves, some (libpng) straight to standard
// error. While a picture is read, standard error is set aside so a failed start-up says one
// line: ours.
class quiet_stderr {
 public:
  quiet_stderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~quiet_stderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  quiet_stderr(const quiet_stderr&) = delete;
  quiet_stderr& operator=(const quiet_stderr&) = delete;

 private:
  int saved_;
};

// Decodes the picture at `place`, deciding its format from its content.
QString open_picture(const char* place, QPixmap& file) {
  QImageReader reader(QString::fromUtf8(place));
  reader.setDecideFormatFromContent(true);
  QImage opened;
  {
    quiet_stderr quiet;
    opened = reader.read();
  }
  if (opened.isNull()) {
    QString reason = reader.errorString();
    if (!reason.isEmpty()) reason[0] = reason[0].toLower();
    return QStringLiteral("cannot load %1: %2").arg(QString::fromUtf8(place), reason);
  }
  file = QPixmap::fromImage(std::move(opened));
  return {};
}

// A fixed-size label showing `picture` unscaled and centred on the label's default background.
QLabel* picture_label(QWidget* parent, const QPixmap& picture, QSize size, QPoint at) {
  auto* label = new QLabel(parent);
  label->setAutoFillBackground(true);
  label->setAlignment(Qt::AlignCenter);
  label->setFixedSize(size);
  label->setPixmap(picture);
  label->move(at);
  return label;
}

}  // namespace

side_panel build_side_panel(main_window& window, side_panel_pictures& pictures) {
  // A small file may declare a huge image; refuse it rather than exhaust memory.
  QImageReader::setAllocationLimit(64);

  side_panel panel;
  panel.title = white_text_label(&window, QStringLiteral("查词频"), 25, 10, {45, 150});
  panel.caption = white_text_label(&window, QStringLiteral("关于我"), 15, 6, {100, 450});

  panel.error = open_picture(erweima_place, pictures.erweima_file);
  if (!panel.error.isEmpty()) return panel;
  panel.erweima = picture_label(&window, pictures.erweima_file, {150, 150}, {60, 280});

  panel.error = open_picture(logo_place, pictures.logo_file);
  if (!panel.error.isEmpty()) return panel;
  panel.logo = picture_label(&window, pictures.logo_file, {200, 100}, {35, 20});
  return panel;
}

}  // namespace cipin::gui
