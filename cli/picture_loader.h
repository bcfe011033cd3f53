// picture_loader: the drawing module (pictures/picture_module.h), found and loaded only when
// cipin-cli draws, so that counting starts without Qt.
#pragma once

#include <string>

#include "pictures/picture_module.h"

namespace cipin {

// load_picture_module: the module installed beside this program (lib/<arch>/cipin from its
// folder's parent, where the build puts it too), loaded once; nullptr with the reason in `error`
// when it cannot be loaded, is not this build's, or this build draws no pictures
// (kNoPicturesInThisBuild). Not thread-safe.
const picture_module* load_picture_module(std::string& error);

inline constexpr const char* kNoPicturesInThisBuild =
    "this build of cipin-cli draws no pictures (it was built without Qt)";

}  // namespace cipin
