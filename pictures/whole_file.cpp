/*
 * Chooses by what stat finds at the path between writing in place and QSaveFile's write and
 * rename; both share one open-and-write step.
 */
#include "pictures/whole_file.h"

#include <sys/stat.h>

#include <QFile>
#include <QSaveFile>

namespace cipin {
namespace {

template <class File>
QString write_to(File& file, const QByteArray& bytes) {
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(bytes) != bytes.size()) return file.errorString();
  return {};
}

}  // namespace

QString write_whole(const QString& path, const QByteArray& bytes) {
  struct stat target {};
  if (stat(QFile::encodeName(path).constData(), &target) == 0 && !S_ISREG(target.st_mode)) {
    if (S_ISDIR(target.st_mode)) return QStringLiteral("Is a directory");
    QFile file(path);
    QString error = write_to(file, bytes);
    // QFile buffers, so a full device may show only here, after write has accepted every byte.
    if (error.isEmpty() && !file.flush()) error = file.errorString();
    file.close();
    if (error.isEmpty() && file.error() != QFileDevice::NoError) error = file.errorString();
    return error;
  }
  QSaveFile file(path);
  QString error = write_to(file, bytes);
  // Without a commit, QSaveFile's destructor discards the temporary file and the old one stays.
  if (!error.isEmpty()) return error;
  if (!file.commit()) return file.errorString();
  return {};
}

}  // namespace cipin
