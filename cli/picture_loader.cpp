// Finds and loads the drawing module; no Qt here, so cipin-cli starts without it.
#include "cli/picture_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace cipin {

const picture_module* load_picture_module(std::string& error) {
  if (!CIPIN_DRAWS) {
    error = kNoPicturesInThisBuild;
    return nullptr;
  }
  static const picture_module* loaded = nullptr;
  if (loaded) return loaded;
  // The module's place is fixed relative to the program, never taken from the environment.
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    error = "cannot find where this program is installed";
    return nullptr;
  }
  std::string path(self, std::size_t(n));
  path.erase(path.rfind('/') + 1);
  path += CIPIN_PICTURE_MODULE;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = "cannot load the drawing module: " + std::string(why ? why : path);
    return nullptr;
  }
  const auto entry = reinterpret_cast<picture_module_entry>(dlsym(handle, kPictureModuleEntry));
  loaded = entry ? entry(picture_module_stamp().c_str()) : nullptr;
  if (!loaded) {
    error = "the drawing module " + path + " is not from this build of cipin-cli";
    dlclose(handle);
  }
  return loaded;
}

}  // namespace cipin
