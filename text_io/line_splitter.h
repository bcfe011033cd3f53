// line_splitter: the lines of a text that comes a piece at a time, for the readers of the files
// people write by hand (stop words, merge tables, idf tables, dictionaries).
//
//   cipin::line_splitter lines(cipin::line_ends::any);
//   while (read(piece)) if (auto stop = lines.feed(piece, take); !stop.empty()) return stop;
//   return lines.finish(take);
//
// take(line, number, offset) gets each line, numbered from 1, without its line end and without
// UTF-8 byte-order marks at its start (an editor that joins files leaves them mid-text), and the
// byte offset of the line's start in the text; it returns "" to go on, or a reason to stop with.
// Memory: the longest line that spans pieces.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/plain_text.h"

namespace cipin {

enum class line_ends {
  lf,   // LF ends a line, a CR before it stays: as the reference reads a user dictionary
  any,  // LF, CRLF and a CR alone each end a line: files written on any system
};

class line_splitter {
 public:
  explicit line_splitter(line_ends ends) : ends_(ends) {}

  // feed: calls take with each line `piece` completes; the first reason take gives, or "".
  template <class Take>
  std::string feed(std::string_view piece, Take&& take) {
    std::size_t from = 0;
    if (after_cr_ && !piece.empty() && piece.front() == '\n') {
      from = 1;  // the LF of a CRLF split between pieces
      line_start_ = ++offset_;
    }
    after_cr_ = false;
    const char* stops = ends_ == line_ends::any ? "\r\n" : "\n";
    for (std::size_t end; (end = piece.find_first_of(stops, from)) != std::string_view::npos;) {
      std::size_t next = end + 1;
      if (piece[end] == '\r') {
        if (next == piece.size()) {
          after_cr_ = true;
        } else if (piece[next] == '\n') {
          ++next;
        }
      }
      std::string stop;
      if (line_.empty()) {
        stop = emit(piece.substr(from, end - from), take);
      } else {
        line_.append(piece.substr(from, end - from));
        stop = emit(line_, take);
        line_.clear();
      }
      if (!stop.empty()) return stop;
      offset_ += next - from;
      line_start_ = offset_;
      from = next;
    }
    line_.append(piece.substr(from));
    offset_ += piece.size() - from;
    return {};
  }

  // finish: calls take with the last line when the text does not end with a line end (and with
  // an empty one when it is empty). The first reason take gives, or "".
  template <class Take>
  std::string finish(Take&& take) {
    if (line_.empty() && number_ > 1) return {};
    return emit(line_, take);
  }

 private:
  template <class Take>
  std::string emit(std::string_view line, Take& take) {
    std::size_t skipped = 0;
    while (line.substr(skipped).starts_with(kUtf8ByteOrderMark))
      skipped += kUtf8ByteOrderMark.size();
    return take(line.substr(skipped), number_++, line_start_ + skipped);
  }

  line_ends ends_;
  std::string line_;  // the start of a line that a piece ended in
  std::size_t number_ = 1;
  std::size_t offset_ = 0;      // bytes of the text fed before the next unread byte
  std::size_t line_start_ = 0;  // the offset of the line being gathered
  bool after_cr_ = false;       // the last piece ended in a CR
};

}  // namespace cipin
