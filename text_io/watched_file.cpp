#include "text_io/watched_file.h"

namespace cipin {

watched_file::watched_file(const std::string& path) : file_(path), error_(file_.error()) {
  if (error_.empty() && !file_.regular()) error_ = "not a regular file";
}

std::string watched_file::read(std::string& out, std::size_t n) {
  if (stop_.load(std::memory_order_relaxed)) return kStopped;
  const std::size_t before = out.size();
  std::string fault = file_.read(out, n);
  const std::uint64_t total = read_.load(std::memory_order_relaxed) + (out.size() - before);
  read_.store(total, std::memory_order_relaxed);
  if (!fault.empty()) return fault;
  if (out.size() - before < n && total < file_.size()) {
    return "the file shrank while it was read (" + std::to_string(total) + " of " +
           std::to_string(file_.size()) + " bytes)";
  }
  return {};
}

}  // namespace cipin
