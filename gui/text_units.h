// text_units: sizes given in characters and lines of a widget's font, as the window's layout is
// written, measured on the font that actually draws the Chinese text (the widget's own, or the
// fallback fontconfig finds for it when the widget's lacks Chinese): a width of n characters is
// n advances of "0" in that font, a height of n lines is n heights of a line as the text layout
// lays it out (Chinese and digits together, ascent and descent rounded as the layout rounds
// them). So the window's sizes hold whatever fonts are installed or preferred.
#pragma once

#include <QSize>

class QFont;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace cipin::gui {

// laid_out_line: the height of one line of text in `font` and the ascent of its baseline, as the
// text layout makes them for a line holding Chinese and digits.
struct line_metrics {
  qreal height;
  qreal ascent;
};
line_metrics laid_out_line(const QFont& font);

// character_width: the advance of "0" in the font that draws Chinese text for `font`.
qreal character_width(const QFont& font);

// The size of `box` when its text area holds `columns` × `lines` text units.
QSize text_box_size(const QPlainTextEdit& box, int columns, int lines);

// The size of `button` when its label area is `columns` × `lines` text units.
QSize button_size(const QPushButton& button, int columns, int lines);

// The size of `label` when its text area is `columns` × `lines` text units.
QSize label_size(const QLabel& label, int columns, int lines);

}  // namespace cipin::gui
