// side_panel: the left panel of the window: the logo, the title, the about picture and its
// caption, placed over the white `menu` panel as children of the window itself.
#pragma once

#include <QPixmap>
#include <QString>

class QLabel;

namespace cipin::gui {

class main_window;

// The two decoded pictures. They belong to main()'s scope, made before the window, so they
// outlive the labels that show them.
struct side_panel_pictures {
  QPixmap erweima_file;
  QPixmap logo_file;
};

// What build_side_panel made.
struct side_panel {
  QLabel* title = nullptr;
  QLabel* caption = nullptr;
  QLabel* erweima = nullptr;
  QLabel* logo = nullptr;
  QString error;  // empty when the panel is complete
};

// Relative to the working directory at start-up, not to the program's folder.
inline constexpr char erweima_place[] = "erweima.png";
inline constexpr char logo_place[] = "logo.png";

// build_side_panel: creates, in this order, the title label, the caption, the about picture
// (reading erweima.png) and the logo (reading logo.png), each placed in window coordinates and
// drawn over `menu`. Each picture is opened by its exact name into an image (erweima_open,
// logo_open) as load_picture (picture_file.h) does, then made the picture the label shows: one
// larger than its label is kept as the centre part the label shows. Memory: PNG is decoded a row
// at a time, so a large one costs the part kept; formats that cannot be decoded in part are
// decoded whole first, up to 128 MiB (kMaxWholeDecodeBytes).
// On failure `error` says what must end start-up: "cannot load NAME: REASON" for the first
// picture that cannot be read (erweima.png is read first, so the logo is then not looked at).
// The widgets made so far stay with the window.
side_panel build_side_panel(main_window& window, side_panel_pictures& pictures);

}  // namespace cipin::gui
