// diagnostics_output: where the window writes the diagnostic lines of each press.
//
// The lines go to a stream that may fail under the window: a pipe whose reader has gone, a full
// disk, a closed terminal. A failed write never ends the press or the program; the first one is
// reported on standard error, later ones silently.
#pragma once

#include <cstdio>
#include <string_view>

namespace cipin::gui {

class diagnostics_output {
 public:
  // `stream` (standard output in the program) must outlive this object.
  explicit diagnostics_output(std::FILE* stream) : stream_(stream) {}

  // write: writes `lines` and flushes them. Returns whether all of them were written.
  bool write(std::string_view lines);

 private:
  std::FILE* stream_;
  bool failure_reported_ = false;
};

}  // namespace cipin::gui
