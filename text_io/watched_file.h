// watched_file: a regular file read as a byte_source by one thread while others watch it: how far
// the reading has come, and a request to stop. A file cut short while it is read fails as
// file_source says.
//
//   cipin::watched_file file(path);
//   if (!file.error().empty()) ...             // cannot be opened, or not a regular file
//   cipin::text_input input(file, "UTF-8", chunk);
//   ...on another thread: file.bytes_read() * 100 / file.size(), file.stop()
//
// Threads: read from one thread; bytes_read and stop from any.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "text_io/text_input.h"

namespace cipin {

class watched_file final : public byte_source {
 public:
  // What a read says once stop() was called.
  static constexpr const char* kStopped = "stopped";

  explicit watched_file(const std::string& path);

  // error: "" when the file is open and regular; else the system's reason, or "not a regular
  // file" for a pipe, a terminal, a device or a socket (which may never end, or change as read).
  const std::string& error() const { return error_; }
  // size: the file's size when it was opened.
  std::uint64_t size() const { return file_.size(); }
  // bytes_read: how many bytes have been read so far.
  std::uint64_t bytes_read() const { return read_.load(std::memory_order_relaxed); }
  // stop: the next read fails with kStopped.
  void stop() { stop_.store(true, std::memory_order_relaxed); }

  // read: as file_source's; fails with kStopped after stop().
  std::string read(std::string& out, std::size_t n) override;

 private:
  file_source file_;
  std::string error_;
  std::atomic<std::uint64_t> read_{0};
  std::atomic<bool> stop_{false};
};

}  // namespace cipin
