// whole_file: bytes written to a file the user named, whole or not at all, without ever
// replacing what is not a regular file.
//
//   QString error = cipin::write_whole(path, bytes);  // "" or why not
//
// Threads: any; one call per path at a time.
#pragma once

#include <QByteArray>
#include <QString>

namespace cipin {

// write_whole: writes `bytes` to `path`. A new file, or an existing regular one (through links),
// is written beside it and renamed over it, so that it holds the old bytes or all the new ones.
// An existing file that is not a regular file (a device, a named pipe, reached through a link or
// not) is written into as it is and never replaced: as root, a link to /dev/full must not
// replace /dev/full. Returns "" or the reason, errno's text where there is one ("No space left
// on device"). O(bytes).
QString write_whole(const QString& path, const QByteArray& bytes);

}  // namespace cipin
