// word_cloud: where each word of a cloud goes, and drawing it there.
//
//   cipin::cloud_layout layout = cipin::lay_out_cloud(words, font, size, free, seed, 200);
//   QPainter painter(&image);  // a QImage of layout.size, or an SVG generator
//   cipin::paint_cloud(painter, layout, /*as_text=*/false);
//
// Words are laid out in rank order, each as large as its weight allows next to the word before
// it, and shrunk until it fits: a word's box goes to a place drawn at random (seeded) among all
// places where it covers no ink and no blocked cell, found with an integral image of the ink on
// a grid of cells of a few pixels. The ink of each word is taken from the word drawn alone, and
// the word is drawn again with the same outline, so no two words' pixels overlap, whatever the
// font's metrics say.
//
// Threads: needs a QGuiApplication; one layout at a time on the thread that owns it.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "pictures/pictures.h"

class QPainter;

namespace cipin {

struct placed_word {
  QString text;
  int pixel_size;  // the font's
  bool vertical;   // turned a quarter anticlockwise, read from the bottom up
  QPoint origin;   // where the text's baseline starts on the canvas
  QRect ink;       // the pixels its ink may cover on the canvas
  QColor colour;
  QPainterPath outline;  // from the origin
};

struct cloud_layout {
  QSize size;
  QFont font;  // the family; the size is each word's
  std::vector<placed_word> words;
  left_out_words left_out;
};

// can_draw: whether the fonts installed draw every character of `text` with `font` or a
// fallback (no glyph is the missing-glyph box).
bool can_draw(const QFont& font, const QString& text);

// lay_out_cloud: the cloud of the first `max_words` of `words` on a canvas of `size`, ink only
// where `free` (a picture of `size`, Format_Grayscale8) is not 0; a null `free` frees every
// pixel. Same arguments, same layout. Throws std::bad_alloc.
cloud_layout lay_out_cloud(const std::vector<picture_word>& words, const QFont& font, QSize size,
                           const QImage& free, std::uint64_t seed, std::size_t max_words);

// paint_word: fills one placed word's outline with `painter`: exactly the pixels its layout
// measured. write_word: writes it as text in `font` instead, where text matters more than pixels
// (SVG); a viewer's fonts decide its exact pixels.
void paint_word(QPainter& painter, const placed_word& word);
void write_word(QPainter& painter, const QFont& font, const placed_word& word);

// paint_cloud: a white canvas, then every word, painted, or written when `as_text`.
void paint_cloud(QPainter& painter, const cloud_layout& layout, bool as_text);

// free_pixels: the pixels of `mask`, scaled to `size`, that may take ink: those neither white
// nor transparent. A null image when memory for them runs out.
QImage free_pixels(const QImage& mask, QSize size);

}  // namespace cipin
