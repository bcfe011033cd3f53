// picture_module: the pictures of pictures.h for cipin-cli, in a module it loads only when asked
// to draw (cli/picture_loader.h), so that counting starts without Qt's GUI libraries (about
// 20 ms).
//
//   std::string fault = pictures->check(request);   // before counting
//   ...
//   std::vector<std::string> lines;  // "PATH: what" a line
//   bool ok = pictures->draw(request, lines);
//
// The module draws without a display (Qt's offscreen platform) and makes its own
// QGuiApplication for each call: it must be called where no Qt application exists. The process's
// C locale is the same after each call as before it.
//
// C++ types cross the module's boundary, so a module from another build would be undefined
// behaviour: its entry point, kPictureModuleEntry, returns the module only to a caller whose
// picture_module_stamp() is its own.
#pragma once

#include <string>
#include <vector>

#include "pictures/pictures.h"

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

// picture_module_stamp: what the loader and the module must agree on: the project's version, the
// compiler, and the sizes of what crosses (picture_words.cpp, linked by both).
std::string picture_module_stamp();

// The module's entry point: its name carries the interface's version; it returns the module when
// `stamp` is picture_module_stamp() as the module was built, else nullptr.
inline constexpr const char* kPictureModuleEntry = "cipin_picture_module_v2";
using picture_module_entry = const picture_module* (*)(const char* stamp);

}  // namespace cipin
