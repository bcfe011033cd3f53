/*
 * Creates the panel's labels as children of the window at fixed positions, the two texts first and
 * then the two pictures. Each picture goes from file to image to pixmap to label, and the first
 * failure ends the build with its reason in the returned panel. The pixmaps are stored in the
 * caller's structure, while the panel only points at labels the window owns.
 */
#include "gui/side_panel.h"

#include <QFont>
#include <QImage>
#include <QLabel>

#include "gui/main_window.h"
#include "gui/picture_file.h"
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
  // Only this label's Window role turns white, and it is painted only because autoFillBackground
  // is switched on below.
  white.setColor(QPalette::Window, Qt::white);
  label->setPalette(white);
  label->setAutoFillBackground(true);
  label->setAlignment(Qt::AlignCenter);
  // label_size measures the label's current font, so this must come after setFont; otherwise the
  // size would fit the inherited font.
  label->resize(label_size(*label, columns, 1));
  label->move(at);
  return label;
}

// Opens the picture at `place` for a label of `size` into `opened`: "" or "cannot load NAME:
// REASON".
QString open_picture(const char* place, QSize size, QImage& opened) {
  // The size lets load_picture cut a larger picture to the part shown. For a missing logo the
  // result is "cannot load logo.png: file not found".
  const QString reason = load_picture(place, size, opened);
  if (reason.isEmpty()) return {};
  return QStringLiteral("cannot load %1: %2").arg(QString::fromUtf8(place), reason);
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

// On an early return the pointers of labels not yet made stay null, so callers must check error
// before using erweima or logo.
side_panel build_side_panel(main_window& window, side_panel_pictures& pictures) {
  constexpr QSize erweima_size(150, 150);
  constexpr QSize logo_size(200, 100);

  side_panel panel;
  panel.title = white_text_label(&window, QStringLiteral("查词频"), 25, 10, {45, 150});
  panel.caption = white_text_label(&window, QStringLiteral("关于我"), 15, 6, {100, 450});

  QImage erweima_open;
  panel.error = open_picture(erweima_place, erweima_size, erweima_open);
  if (!panel.error.isEmpty()) return panel;
  // QPixmap needs the running application, so the conversion happens here, after decoding into a
  // plain QImage.
  pictures.erweima_file = QPixmap::fromImage(std::move(erweima_open));
  panel.erweima = picture_label(&window, pictures.erweima_file, erweima_size, {60, 280});

  QImage logo_open;
  panel.error = open_picture(logo_place, logo_size, logo_open);
  if (!panel.error.isEmpty()) return panel;
  pictures.logo_file = QPixmap::fromImage(std::move(logo_open));
  panel.logo = picture_label(&window, pictures.logo_file, logo_size, {35, 20});
  return panel;
}

}  // namespace cipin::gui
