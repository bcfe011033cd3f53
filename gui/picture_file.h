// picture_file: opens a picture by its exact name and decodes the part of it that a label shows,
// with the true reason when it cannot.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace cipin::gui {

// The largest picture read at all, in pixels (512 megapixels: 20000 × 20000 is read, 30000 ×
// 30000 is not). Each picture larger than its label costs only the part shown plus one row
// where its format allows it, but every pixel of it is still decoded, so this bounds the time.
inline constexpr qint64 kMaxPicturePixels = qint64{1} << 29;
// The largest side of a picture, in pixels: bounds the row a part is cut from.
inline constexpr int kMaxPictureSide = 65535;
// The most memory one picture decoded whole may take, at 4 bytes a pixel, for formats whose
// decoder cannot decode a part: 128 MiB, the limit Qt's readers keep by default.
inline constexpr qint64 kMaxWholeDecodeBytes = qint64{128} << 20;

// load_picture: opens the file named `place` (relative to the working directory; no other name
// is tried) and decodes it, deciding its format from its content, into `picture`: the whole
// picture when it fits a label of `label` size, else only the centre part that such a label
// shows (the label centres a larger picture and cuts it at its edges, so the result looks the
// same). Returns "" on success, else the reason, one of: "file not found", "a link to a missing
// file", "permission denied", "is a directory", "not a regular file" (a FIFO, a device, a
// socket; never read, so it cannot block), "empty file", "unsupported format", "damaged data",
// "too large (W × H pixels)" beyond the bounds above, or the system's message for rarer errors.
// Messages of the decoders themselves are kept off standard error.
QString load_picture(const char* place, QSize label, QImage& picture);

}  // namespace cipin::gui
