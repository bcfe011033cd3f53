#include "gui/diagnostics_output.h"

#include <stdio_ext.h>

#include <cerrno>
#include <cstring>

namespace cipin::gui {

bool diagnostics_output::write(std::string_view lines) {
  errno = 0;
  const bool written = std::fwrite(lines.data(), 1, lines.size(), stream_) == lines.size() &&
                       std::fflush(stream_) == 0;
  if (written) return true;
  const int error = errno;
  // Whatever the stream kept of the failed lines is dropped, so a later press writes whole lines.
  __fpurge(stream_);
  std::clearerr(stream_);
  if (!failure_reported_) {
    failure_reported_ = true;
    std::fprintf(stderr, "cipin: cannot write the counts to standard output: %s\n",
                 error ? std::strerror(error) : "write failed");
  }
  return false;
}

}  // namespace cipin::gui
