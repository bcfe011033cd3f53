// watched_file: a file read as a byte_source by one thread while others watch it: how far the
// reading has come, a request to stop, and a file that ends short of the size it had when it was
// opened (cut short by another program while it was read), which is a fault, not an end: a text
// counted from it would silently be part of the file.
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

  // read: as file_source's; fails with kStopped after stop(), and with "the file shrank while it
  // was read (N of M bytes)" when it ends before its size at opening.
  std::string read(std::string& out, std::size_t n) override;

 private:
  file_source file_;
  std::string error_;
  std::atomic<std::uint64_t> read_{0};
  std::atomic<bool> stop_{false};
};

}  // namespace cipin
