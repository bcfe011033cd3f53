// The pictures of pictures.h: the font and the mask chosen, a layout drawn, the file written
// whole.
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QStringList>
#include <QSvgGenerator>

#include "pictures/bar_chart.h"
#include "pictures/pictures.h"
#include "pictures/word_cloud.h"

namespace cipin {
namespace {

// Families that draw Chinese well, in the order a default is chosen from those installed.
const char* const kChineseFamilies[] = {
    "Noto Sans CJK SC",    "Noto Sans SC",      "Source Han Sans SC", "Source Han Sans CN",
    "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Droid Sans Fallback"};

// The installed family called `name` in any case, or "".
QString installed_family(const QString& name) {
  for (const QString& family : QFontDatabase::families()) {
    if (family.compare(name, Qt::CaseInsensitive) == 0) return family;
  }
  return {};
}

// The font of `style`, or "" in `error` when its family is not installed.
QFont font_of(const picture_style& style, std::string& error) {
  if (!style.font_family.empty()) {
    const QString family = installed_family(QString::fromStdString(style.font_family));
    if (family.isEmpty())
      error = "no font family called \"" + style.font_family + "\" is installed";
    return QFont(family);
  }
  for (const char* name : kChineseFamilies) {
    const QString family = installed_family(QString::fromLatin1(name));
    if (!family.isEmpty()) return QFont(family);
  }
  const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
  return chinese.isEmpty() ? QFont() : QFont(chinese.first());
}

QImage read_mask(const std::string& path, std::string& error) {
  QImageReader reader(QString::fromStdString(path));
  QImage mask = reader.read();
  if (mask.isNull())
    error = "cannot read the mask " + path + ": " + reader.errorString().toStdString();
  return mask;
}

// Draws with `paint` onto a canvas of `size` and writes it to `path` as PNG or SVG.
template <class Paint>
std::string write_picture(const std::string& path, const QString& title, QSize size, Paint paint) {
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return file.errorString().toStdString();
  if (is_svg_path(path)) {
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(size);
    svg.setResolution(96);  // so that a viewer shows it as many CSS pixels as the PNG has
    svg.setTitle(title);
    svg.setDescription(QStringLiteral("cipin"));
    svg.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter;
    if (!painter.begin(&svg)) return "cannot draw the SVG";
    paint(painter);
    painter.end();
  } else {
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) return "not enough memory for a picture of this size";
    {
      QPainter painter(&image);
      paint(painter);
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) return writer.errorString().toStdString();
  }
  if (!file.commit()) return file.errorString().toStdString();
  return {};
}

}  // namespace

std::string check_picture_options(const cloud_options& cloud, const chart_options& chart) {
  std::string error;
  font_of(cloud.style, error);
  if (error.empty()) font_of(chart.style, error);
  if (error.empty() && !cloud.mask_path.empty()) read_mask(cloud.mask_path, error);
  return error;
}

std::string save_cloud(const std::vector<picture_word>& top, const cloud_options& cloud,
                       const std::string& path, left_out_words& left_out) {
  std::string error;
  const QFont font = font_of(cloud.style, error);
  if (!error.empty()) return error;
  QSize size(cloud.width, cloud.height);
  QImage free;
  if (!cloud.mask_path.empty()) {
    const QImage mask = read_mask(cloud.mask_path, error);
    if (!error.empty()) return error;
    if (!cloud.size_given) size = mask.size();
    free = free_pixels(mask, size);
  }
  const cloud_layout layout = lay_out_cloud(top, font, size, free, cloud.seed, cloud.max_words);
  left_out = layout.left_out;
  if (layout.words.empty()) {
    return layout.left_out.no_room > 0
               ? "no word finds room: the canvas is too small, or the mask leaves no room"
               : "there are no words to draw";
  }
  return write_picture(path, QStringLiteral("词云"), size,
                       [&](QPainter& painter) { paint_cloud(painter, layout, is_svg_path(path)); });
}

std::string save_chart(const std::vector<picture_word>& top, const chart_options& chart,
                       const std::string& path, left_out_words& left_out) {
  std::string error;
  const QFont font = font_of(chart.style, error);
  if (!error.empty()) return error;
  std::vector<picture_word> bars;
  for (const picture_word& w : top) {
    if (bars.size() == chart.bars) break;
    if (can_draw(font, QString::fromStdString(w.word))) {
      bars.push_back(w);
    } else {
      left_out.undrawable.push_back(w.word);
    }
  }
  if (bars.empty()) return "there are no words to draw";
  const QSize size = chart.width > 0 ? QSize(chart.width, chart.height) : chart_size(bars.size());
  const chart_layout layout = lay_out_chart(bars, font, size);
  return write_picture(path, QStringLiteral("柱状图"), size,
                       [&](QPainter& painter) { paint_chart(painter, layout); });
}

}  // namespace cipin
