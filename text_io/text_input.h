// text_input: a text read a chunk at a time and handed on as UTF-8 pieces that each end between
// blocks (segmenter.h, rule 1), so that the tokens of the pieces, one after another, are exactly
// those of the whole text, while memory holds a chunk or two, never the whole file.
//
//   cipin::file_source file("novel.txt");
//   if (!file.error().empty()) ...                      // the system's reason
//   cipin::text_input input(file, "UTF-8", 256 << 10);
//   std::string piece;
//   while (input.next(piece) == cipin::text_input::status::piece) count(piece);
//   if (!input.fault().empty()) ...                     // "invalid UTF-8 at byte 6", ...
//
// One pipeline for every encoding: a byte-order mark is looked for, text that is not UTF-8 is
// decoded by chunks (text_decoding.h), UTF-8 is checked as it is read, and each piece is cut
// after its last character that is never part of a block. A byte-order mark is never text: the
// mark that starts a text (U+FEFF, however the text is encoded) is left out. A text ends at its
// fault: the text before a bad byte or a failed read is handed on, then the fault. A block longer
// than a chunk is held whole: memory follows the longest block (a line of 100 MB of letters takes
// several times that). Neither class may be shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text_io/text_decoding.h"

namespace cipin {

// byte_source: where a text's bytes come from.
class byte_source {
 public:
  virtual ~byte_source() = default;
  // read: appends up to `n` bytes to `out`, fewer only at the end of the text (nothing once it
  // is reached). Returns "" or, when the bytes could not be read, the reason.
  virtual std::string read(std::string& out, std::size_t n) = 0;
};

// file_source: a file, or standard input for the path "-".
class file_source final : public byte_source {
 public:
  explicit file_source(const std::string& path);
  ~file_source() override;
  file_source(const file_source&) = delete;
  file_source& operator=(const file_source&) = delete;
  // error: "" when the file is open, else the system's reason ("No such file or directory").
  const std::string& error() const { return error_; }
  // regular: whether it is a regular file (not a pipe, a terminal, a device or a socket); size:
  // a regular file's size when it was opened, else 0. A regular file that ends before that size
  // (cut short by another program while it is read) fails the read: "the file shrank while it
  // was read (N of M bytes)".
  bool regular() const { return regular_; }
  std::uint64_t size() const { return size_; }
  std::string read(std::string& out, std::size_t n) override;

 private:
  int fd_;
  std::string error_;
  bool regular_ = false;
  std::uint64_t size_ = 0;
  std::uint64_t read_ = 0;  // bytes read so far
  // For a regular file, the bytes it had left when last looked at: a small file takes a
  // small buffer, not a whole chunk's. SIZE_MAX for a pipe or a device.
  std::size_t left_;
};

// memory_source: bytes held in memory, for tests and fuzzers; `bytes` must outlive the source.
class memory_source final : public byte_source {
 public:
  explicit memory_source(std::string_view bytes) : rest_(bytes) {}
  std::string read(std::string& out, std::size_t n) override;

 private:
  std::string_view rest_;
};

// encoding_of_mark: the encoding that a byte-order mark at the start of `head` names, other than
// UTF-8's own (which needs nothing: the mark is a character of its own, never counted); a text
// read as UTF-8 is read in it instead.
std::optional<std::string> encoding_of_mark(std::string_view head);

// Whom a hint at another encoding is for: a text to count, whose encoding --encoding names, or a
// file of the user's own (stop words, merge table, idf table), which is always read as UTF-8 (or
// UTF-16 or UTF-32 with a byte-order mark), whatever --encoding says.
enum class encoding_advice { option, save_as_utf8 };

class text_input {
 public:
  // `encoding`: the text's encoding, a known one (is_known_encoding); for UTF-8, a byte-order
  // mark of UTF-16 or UTF-32 chooses that instead. `chunk`: how many bytes to read at a time
  // (at least 1); a piece is about that long, except where a block runs on. `advice`: what a
  // hint at another encoding says to do. Throws std::invalid_argument for an unknown encoding.
  text_input(byte_source& source, std::string_view encoding, std::size_t chunk,
             encoding_advice advice = encoding_advice::option);

  enum class status { piece, end, fault };

  // next: reads on until a piece is ready and puts it in `piece` (its content replaced, its
  // memory used: give the same string back each time and one block holds every piece). status::end
  // once the whole text has been handed on; status::fault when a read fails or a byte does not
  // decode (fault() says which, and no more pieces follow), after every character before the
  // fault has been handed on: the last piece before a fault ends at it, wherever that is. A bad
  // byte is found as soon as its chunk is read. Throws std::bad_alloc.
  status next(std::string& piece);

  // start: the start of the text, which decides how it is cut (text_cut.h): its first
  // kDetectionBytes (segment/script.h), cut back to a whole character, or all of it when
  // shorter, whatever the chunk size: the pieces it takes are read ahead and held for next.
  // Call it before the first next(); the view is valid until then. A fault within
  // the start ends it there (the pieces before the fault still come from next, then the fault).
  // Throws std::bad_alloc.
  std::string_view start();

  // cut_at_line_ends_only: pieces end after a line end only (one runs on until there is one), so
  // that no piece ends inside a phrase kept whole (kept_phrases.h). Call before start() and the
  // first next().
  void cut_at_line_ends_only() { line_ends_only_ = true; }

  // one_piece: whether, once start() has read ahead, the whole text is one piece, with no fault:
  // a reader may then count it where it stands, without handing it to another thread.
  bool one_piece() const {
    return start_read_ && held_.size() == 1 && handed_ == 0 && at_end_ && fault_.empty();
  }

  // fault: "" or what ended the text: the source's reason, or "invalid ENCODING at byte N",
  // N counting from 0 in the file as read, at the first byte of the bad sequence (for bad
  // UTF-8, with a hint when the text reads as another encoding: " (it reads as GB18030: try
  // --encoding GB18030)", or with encoding_advice::save_as_utf8 " (it reads as GB18030: save it
  // as UTF-8; this file is read as UTF-8, or UTF-16 or UTF-32 with a byte-order mark, whatever
  // --encoding says)").
  const std::string& fault() const { return fault_; }

  // warning: "" or, once the first piece has been handed on, a warning about a text counted as
  // asked that is likely meant otherwise: ASCII that reads as HZ, ISO-2022-CN or UTF-7.
  const std::string& warning() const { return warning_; }

 private:
  // fail: ends the text with `what`, after the first `good` bytes of `piece`, whole characters,
  // when there are any (then handed on first).
  status fail(std::string what, std::string& piece, std::size_t good);
  status read_piece(std::string& piece);
  void drop_byte_order_mark(std::string& piece);

  byte_source& source_;
  std::string from_;  // the encoding being read
  const bool utf8_asked_;
  const encoding_advice advice_;
  const std::size_t chunk_;
  std::optional<stream_decoder> decoder_;
  std::string raw_;         // bytes read, before decoding
  std::string rest_;        // UTF-8 read after the last cut, not handed on yet
  std::size_t passed_ = 0;  // bytes of UTF-8 input before rest_[0]
  // The head of rest_ (and of the piece being read) already checked to be UTF-8 and looked through
  // for a place to cut: the whole characters after the last cut. A byte is checked as soon as it is
  // read, not when a cut is found (a file of nothing but 0xFF would otherwise be held to its end
  // before its first byte is reported), and a block longer than a chunk is looked through once, not
  // once a chunk. A character read only in part is left for the next round.
  std::size_t done_ = 0;
  bool first_ = true;
  bool at_end_ = false;
  bool fault_waits_ = false;  // the piece before the fault went out; the fault comes next
  bool start_read_ = false;
  bool line_ends_only_ = false;
  std::string start_;              // the first bytes of the text, for start()
  std::vector<std::string> held_;  // pieces read ahead by start()
  std::size_t handed_ = 0;         // of them, handed on by next()
  std::string fault_;
  std::string warning_;
};

}  // namespace cipin
