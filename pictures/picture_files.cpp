// The pictures of pictures.h: the font and the mask chosen, a layout drawn, the file written
// whole.
#include <sys/stat.h>

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QStringList>
#include <QSvgGenerator>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "pictures/bar_chart.h"
#include "pictures/pictures.h"
#include "pictures/quiet_stderr.h"
#include "pictures/whole_file.h"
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

// The mask at `path`, or a null image and the reason in `error`, one line: errno's text when the
// file cannot be opened, else what is wrong with the picture. Its size is checked from its
// header before its pixels are read; `gives_size`: the canvas takes its size.
QImage read_mask(const std::string& path, bool gives_size, std::string& error) {
  const std::string named = "cannot read the mask " + path + ": ";
  QFile file(QString::fromStdString(path));
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
    error = named + std::strerror(S_ISDIR(info.st_mode) ? EISDIR : errno);
    return {};
  }
  if (!file.open(QIODevice::ReadOnly)) {
    error = named + file.errorString().toStdString();
    return {};
  }
  // libpng writes its own line on standard error before Qt's reader reports a damaged file; the
  // one line said here is enough.
  const quiet_stderr quiet;
  QImageReader reader(&file);
  const QSize size = reader.size();
  if (!reader.canRead() || !size.isValid()) {
    error = named + "not a picture (PNG, JPEG, ...) or a damaged one";
    return {};
  }
  const int least = gives_size ? kSmallestSide : 1;
  if (size.width() < least || size.height() < least || size.width() > kLargestSide ||
      size.height() > kLargestSide) {
    error = named + "it is " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
            " pixels; a mask may be at most " + std::to_string(kLargestSide) + " each way" +
            (gives_size ? ", and at least " + std::to_string(kSmallestSide) +
                              " when it gives the canvas its size (no --size)"
                        : "");
    return {};
  }
  // The largest mask allowed, as 32-bit pixels, in MiB: Qt's default limit is below it.
  reader.setAllocationLimit(int(std::int64_t(kLargestSide) * kLargestSide * 4 >> 20) + 1);
  QImage mask = reader.read();
  if (mask.isNull()) error = named + reader.errorString().toStdString();
  return mask;
}

// Draws with `paint` onto a canvas of `size` and writes it to `path` as PNG or SVG. The picture
// is made in memory first, so that a failed write is reported once, with its reason.
template <class Paint>
std::string write_picture(const std::string& path, const QString& title, QSize size, Paint paint) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (is_svg_path(path)) {
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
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
    QImageWriter writer(&buffer, "png");
    // libpng writes its own line on standard error when it runs out of memory; the one line
    // said here is enough.
    const quiet_stderr quiet;
    if (!writer.write(image)) return "not enough memory to encode the picture";
  }
  return write_whole(QString::fromStdString(path), bytes).toStdString();
}

// Why there is nothing to draw: no words at all, or none that a font draws.
std::string no_words(const left_out_words& left_out) {
  if (left_out.undrawable.empty()) return "there are no words to draw";
  return "no installed font draws any of its " + std::to_string(left_out.undrawable.size()) +
         " words (\"" + left_out.undrawable.front() + "\", ...)";
}

}  // namespace

std::string check_picture_options(const cloud_options& cloud, const chart_options& chart) {
  std::string error;
  font_of(cloud.style, error);
  if (error.empty()) font_of(chart.style, error);
  if (error.empty() && !cloud.mask_path.empty())
    read_mask(cloud.mask_path, !cloud.size_given, error);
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
    const QImage mask = read_mask(cloud.mask_path, !cloud.size_given, error);
    if (!error.empty()) return error;
    if (!cloud.size_given) size = mask.size();
    free = free_pixels(mask, size);
    if (free.isNull()) return "not enough memory for the mask at this size";
  }
  const cloud_layout layout = lay_out_cloud(top, font, size, free, cloud.seed, cloud.max_words);
  left_out = layout.left_out;
  if (layout.words.empty()) {
    if (layout.left_out.no_room > 0)
      return "no word finds room: the canvas is too small, or the mask leaves no room";
    return no_words(layout.left_out);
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
  if (bars.empty()) return no_words(left_out);
  const QSize size = chart.width > 0 ? QSize(chart.width, chart.height) : chart_size(bars.size());
  const chart_layout layout = lay_out_chart(bars, font, size);
  if (!layout.no_room.empty()) return layout.no_room;
  return write_picture(path, QStringLiteral("柱状图"), size,
                       [&](QPainter& painter) { paint_chart(painter, layout); });
}

}  // namespace cipin
