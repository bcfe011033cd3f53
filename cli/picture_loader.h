// picture_loader: the drawing module (pictures/picture_module.h), found and loaded only when
// cipin-cli draws, so that counting starts without Qt.
#pragma once

#include <cstddef>
#include <string>

#include "pictures/picture_module.h"

namespace cipin {

// load_picture_module: the module installed beside this program (lib/<arch>/cipin from its
// folder's parent, where the build puts it too), loaded once; nullptr with the reason in `error`
// when it cannot be loaded, is not this build's, or this build draws no pictures
// (kNoPicturesInThisBuild). Not thread-safe.
const picture_module* load_picture_module(std::string& error);

// drawing_room_fault: "" or, when the process's limits on address space or data (RLIMIT_AS,
// RLIMIT_DATA) leave too little room to load the module and draw `request`'s pictures, why:
// "not enough memory to draw: ...". Qt's libraries and fontconfig do not all survive memory
// running out (a crash, or a wait for a thread never started), so drawing is not begun without
// room for them: kDrawingBase and 16 bytes a pixel of the largest picture.
std::string drawing_room_fault(const picture_request& request);
inline constexpr std::size_t kDrawingBase = std::size_t{96} << 20;

inline constexpr const char* kNoPicturesInThisBuild =
    "this build of cipin-cli draws no pictures (it was built without Qt)";

}  // namespace cipin
