// png_part: decodes one rectangle of a PNG without holding the whole picture, for pictures far
// larger than the label that shows them (Qt's own PNG reader decodes every pixel at once).
#pragma once

#include <QImage>
#include <QRect>

class QIODevice;

namespace cipin::gui {

// read_png_part: reads the PNG that `source` holds from its current position and returns the
// pixels inside `part` (which must lie inside the picture) as a Format_ARGB32 image of
// part.size(): palettes, grey levels and transparency expanded, 16-bit samples rounded to 8,
// no gamma applied (as Qt's reader does). Interlaced pictures are read pass by pass.
// Returns a null image when the data is not a PNG, is damaged or ends early, or when the
// picture's width exceeds `max_width` (the one row it keeps is 4 bytes a pixel of it).
// Memory: one row of the picture plus the part. Time: every row of the picture is inflated.
QImage read_png_part(QIODevice& source, QRect part, int max_width);

}  // namespace cipin::gui
