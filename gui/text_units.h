// text_units: sizes given in characters and lines of a widget's own font, as the window's layout
// is written: a width of n characters is n advances of "0", a height of n lines is n line
// spacings, each plus the widget's own frame and margins.
#pragma once

#include <QSize>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace cipin::gui {

// The size of `box` when its text area holds `columns` × `lines` text units.
QSize text_box_size(const QPlainTextEdit& box, int columns, int lines);

// The size of `button` when its label area is `columns` × `lines` text units.
QSize button_size(const QPushButton& button, int columns, int lines);

// The size of `label` when its text area is `columns` × `lines` text units.
QSize label_size(const QLabel& label, int columns, int lines);

}  // namespace cipin::gui
