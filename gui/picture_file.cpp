#include "gui/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gui/png_part.h"
#include "pictures/quiet_stderr.h"

namespace cipin::gui {
namespace {

QString open_failure(const char* place, int error) {
  struct stat link;
  switch (error) {
    case ENOENT:
      if (lstat(place, &link) == 0 && S_ISLNK(link.st_mode)) {
        return QStringLiteral("a link to a missing file");
      }
      return QStringLiteral("file not found");
    case EACCES:
      return QStringLiteral("permission denied");
    default:
      return QString::fromLocal8Bit(std::strerror(error)).toLower();
  }
}

QString too_large(QSize size) {
  return QStringLiteral("too large (%1 × %2 pixels)").arg(size.width()).arg(size.height());
}

// The part of a picture of `size` that a label of `label` size shows: the label centres the
// picture, offsetting it by (label - picture) / 2 rounded toward zero.
QRect shown_part(QSize size, QSize label) {
  const QSize part = size.boundedTo(label);
  return {QPoint((size.width() - part.width()) / 2, (size.height() - part.height()) / 2), part};
}

// Decodes from the open `file` whose reader has found the format and size.
QImage decode(QFile& file, QImageReader& reader, QSize label, QString& reason) {
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
                         qint64{size.width()} * size.height() > kMaxPicturePixels)) {
    reason = too_large(size);
    return {};
  }
  QImage image;
  quiet_stderr quiet;
  if (!size.isValid() || (size.width() <= label.width() && size.height() <= label.height())) {
    image = reader.read();
  } else if (reader.supportsOption(QImageIOHandler::ClipRect)) {
    reader.setClipRect(shown_part(size, label));
    image = reader.read();
  } else if (reader.format() == "png") {
    if (file.seek(0)) image = read_png_part(file, shown_part(size, label), kMaxPictureSide);
  } else if (qint64{size.width()} * size.height() * 4 > kMaxWholeDecodeBytes) {
    reason = too_large(size);
    return {};
  } else {
    image = reader.read().copy(shown_part(size, label));
  }
  if (image.isNull()) reason = QStringLiteral("damaged data");
  return image;
}

}  // namespace

QString load_picture(const char* place, QSize label, QImage& picture) {
  // Non-blocking, so that opening a FIFO returns at once; nothing is read before the type is
  // known to be a regular file.
  const int fd = open(place, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return open_failure(place, errno);
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    close(fd);
    return file.errorString().toLower();
  }
  struct stat status;
  if (fstat(fd, &status) != 0) return open_failure(place, errno);
  if (S_ISDIR(status.st_mode)) return QStringLiteral("is a directory");
  if (!S_ISREG(status.st_mode)) return QStringLiteral("not a regular file");
  if (status.st_size == 0) return QStringLiteral("empty file");

  QImageReader reader(&file);  // a device: the reader never looks for other names
  reader.setDecideFormatFromContent(true);
  if (!reader.canRead()) return QStringLiteral("unsupported format");
  QString reason;
  QImage image = decode(file, reader, label, reason);
  if (image.isNull()) return reason;
  picture = std::move(image);
  return {};
}

}  // namespace cipin::gui
