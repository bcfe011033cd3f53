// quiet_stderr: standard error set aside while an image is decoded. Decoders also report a
// damaged file themselves, some (libpng inside Qt) straight to standard error; the reader's own
// one line is what a user should see.
//
// Threads: standard error is the process's; only where nothing else writes to it meanwhile.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace cipin {

class quiet_stderr {
 public:
  quiet_stderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~quiet_stderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  quiet_stderr(const quiet_stderr&) = delete;
  quiet_stderr& operator=(const quiet_stderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace cipin
