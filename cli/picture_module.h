// picture_module: the pictures of pictures.h for cipin-cli, in a module it loads only when asked
// to draw, so that counting starts without Qt's GUI libraries (about 20 ms).
//
//   std::string error;
//   const cipin::picture_module* pictures = cipin::load_picture_module(error);
//   std::string fault = pictures->check(request);   // before counting
//   ...
//   std::vector<std::string> lines;  // "PATH: what" a line
//   bool ok = pictures->draw(request, lines);
//
// The module draws without a display (Qt's offscreen platform) and makes its own
// QGuiApplication for each call: it must be called where no Qt application exists.
#pragma once

#include <string>
#include <vector>

#include "cli/pictures.h"

namespace cipin {

// What to draw: the ranking, and each picture asked for (an empty path: none).
struct picture_request {
  std::vector<picture_word> words;
  cloud_options cloud;
  std::string cloud_path;
  chart_options chart;
  std::string chart_path;
};

struct picture_module {
  // check: "" or what would stop the drawing (check_picture_options).
  std::string (*check)(const picture_request& request);
  // draw: draws each picture asked for; each fault, and each word left out, is a line of
  // `report` naming the picture's path. False when a picture was not written.
  bool (*draw)(const picture_request& request, std::vector<std::string>& report);
};

// load_picture_module: the module installed beside this program (lib/<arch>/cipin from its
// folder's parent, where the build puts it too), loaded once; nullptr with the reason in `error`
// when it cannot be loaded. Not thread-safe.
const picture_module* load_picture_module(std::string& error);

}  // namespace cipin
