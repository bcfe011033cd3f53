// startup: what main() does before the window exists, so that a start in an odd setting ends
// cleanly or not at all.
#pragma once

#include <QtGlobal>

namespace cipin::gui {

// prepare_process: opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so that
// nothing opened later (the display connection above all) takes one of them and receives the
// diagnostic lines; and ignores SIGPIPE, so a reader of standard output that has gone makes a
// write fail instead of ending the program. Call it first.
void prepare_process();

// display_guard: while it lives, Qt's messages are held back, and a fatal one (Qt finds no
// display, or no platform to show a window on) ends the program with exit status 1 and the one
// line "cipin: cannot open a display (REASON)" on standard error instead of an abort. When it
// goes, the messages held are passed on to the handler that was there before.
// Make one around the construction of the QApplication.
class display_guard {
 public:
  display_guard();
  ~display_guard();
  display_guard(const display_guard&) = delete;
  display_guard& operator=(const display_guard&) = delete;

 private:
  QtMessageHandler previous_;
};

// choose_interface_font: gives every widget that names no font of its own a Chinese sans-serif
// face whose line spacing is that of the usual Latin interface fonts (WenQuanYi Micro Hei, at
// the size the system chose), with the system's own family behind it. So the window's sizes,
// all in text units of this font, come out alike under any locale: the default of a Chinese
// locale (Noto Sans CJK) is about a fifth taller a line, which would push the box over the
// slots, and the Latin default of other locales would draw each Chinese glyph in another font.
// Call it once the QApplication exists, before any widget.
void choose_interface_font();

}  // namespace cipin::gui
