// Finds and loads the drawing module; no Qt here, so cipin-cli starts without it.
#include "cli/picture_loader.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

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

namespace cipin {
namespace {

// The bytes the process has mapped (statm's first field) and its data (the sixth).
struct mapped_bytes {
  std::size_t all = 0;
  std::size_t data = 0;
};

mapped_bytes mapped() {
  mapped_bytes m;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return m;
  unsigned long size = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
  if (std::fscanf(statm, "%lu %lu %lu %lu %lu %lu", &size, &resident, &shared, &text, &lib,
                  &data) == 6) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    m.all = size * page;
    m.data = data * page;
  }
  std::fclose(statm);
  return m;
}

// room_under: what `limit` leaves beyond `used`; SIZE_MAX when there is no limit.
std::size_t room_under(int resource, std::size_t used) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  const auto most = static_cast<std::size_t>(limit.rlim_cur);
  return most > used ? most - used : 0;
}

}  // namespace

std::string drawing_room_fault(const picture_request& request) {
  std::size_t pixels = 0;
  if (!request.cloud_path.empty()) {
    pixels = std::size_t(request.cloud.width) * std::size_t(request.cloud.height);
  }
  if (!request.chart_path.empty()) {
    // Its size, or 1200 wide and as tall as its bars need.
    const std::size_t width = request.chart.width ? std::size_t(request.chart.width) : 1200;
    const std::size_t height =
        request.chart.height ? std::size_t(request.chart.height) : 36 * request.chart.bars + 200;
    pixels = std::max(pixels, width * height);
  }
  const std::size_t need = kDrawingBase + 16 * pixels;
  const mapped_bytes used = mapped();
  const std::size_t room =
      std::min(room_under(RLIMIT_AS, used.all), room_under(RLIMIT_DATA, used.data));
  if (room >= need) return {};
  return "not enough memory to draw: the process's limit leaves " + std::to_string(room >> 20) +
         " MB, and drawing needs about " + std::to_string(need >> 20) + " MB";
}

}  // namespace cipin
