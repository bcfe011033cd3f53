/*
 * Wraps a file_source so that a read first looks at the stop flag and then adds the bytes it
 * brought to the shared counter.
 */
#include "text_io/watched_file.h"

namespace cipin {

watched_file::watched_file(const std::string& path) : file_(path), error_(file_.error()) {
  if (error_.empty() && !file_.regular()) error_ = "not a regular file";
}

std::string watched_file::read(std::string& out, std::size_t n) {
  if (stop_.load(std::memory_order_relaxed)) return kStopped;
  // `out` may already hold bytes, so only its growth is counted.
  const std::size_t before = out.size();
  std::string fault = file_.read(out, n);
  read_.fetch_add(out.size() - before, std::memory_order_relaxed);
  return fault;
}

}  // namespace cipin
