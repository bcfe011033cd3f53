#include "text_io/text_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "model/plain_text.h"
#include "segment/script.h"
#include "text_io/chunk_cuts.h"
#include "text_io/encoding_hints.h"
#include "text_io/utf8_check.h"

namespace cipin {

std::optional<std::string> encoding_of_mark(std::string_view head) {
  if (head.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return "UTF-32LE";
  if (head.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return "UTF-32BE";
  if (head.starts_with("\xFF\xFE")) return "UTF-16LE";
  if (head.starts_with("\xFE\xFF")) return "UTF-16BE";
  return std::nullopt;
}

namespace {

std::string invalid_in(const std::string& encoding, std::size_t offset) {
  return "invalid " + encoding + " at byte " + std::to_string(offset);
}

}  // namespace

file_source::file_source(const std::string& path)
    : fd_(path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC)),
      left_(SIZE_MAX) {
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  struct stat about {};
  if (fstat(fd_, &about) != 0) {
    error_ = std::strerror(errno);
  } else if (S_ISDIR(about.st_mode)) {
    error_ = std::strerror(EISDIR);
  } else if (S_ISREG(about.st_mode)) {
    left_ = static_cast<std::size_t>(about.st_size);
    regular_ = true;
    size_ = static_cast<std::uint64_t>(about.st_size);
  }
}

file_source::~file_source() {
  if (fd_ >= 0 && fd_ != STDIN_FILENO) ::close(fd_);
}

std::string file_source::read(std::string& out, std::size_t n) {
  // A regular file is read in steps no longer than what it has left and a byte more (to see
  // that it ended, or grew), so a small one costs a small buffer and one read; one that grew is
  // read on as a stream.
  constexpr std::size_t kStep = std::size_t{64} << 10;
  out.reserve(out.size() + (left_ == SIZE_MAX ? n : std::min(n, left_ + 1)));
  for (std::size_t left = n; left > 0;) {
    const std::size_t old = out.size();
    std::size_t want = std::min(left, kStep);
    if (left_ != SIZE_MAX) want = std::min(want, left_ + 1);
    out.resize(old + want);
    // A pipe or a terminal may give less than asked: read on until the step is full or the
    // input ends. A regular file gives less only at its end.
    std::size_t got = 0;
    while (got < want) {
      const ssize_t r = ::read(fd_, out.data() + old + got, want - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        const int failure = errno;
        out.resize(old + got);
        return std::strerror(failure);
      }
      got += static_cast<std::size_t>(r);
      if (r == 0 || left_ != SIZE_MAX) break;
    }
    out.resize(old + got);
    read_ += got;
    if (got < want) {
      // The end of the input: for a regular file, before its size at opening only when another
      // program cut it short meanwhile, and what was read is then not the file.
      if (regular_ && read_ < size_) {
        return "the file shrank while it was read (" + std::to_string(read_) + " of " +
               std::to_string(size_) + " bytes)";
      }
      break;
    }
    left -= got;
    if (left_ != SIZE_MAX) left_ = got > left_ ? SIZE_MAX : left_ - got;
  }
  return {};
}

std::string memory_source::read(std::string& out, std::size_t n) {
  const std::size_t given = std::min(n, rest_.size());
  out.append(rest_.substr(0, given));
  rest_.remove_prefix(given);
  return {};
}

text_input::text_input(byte_source& source, std::string_view encoding, std::size_t chunk,
                       encoding_advice advice)
    : source_(source),
      from_(encoding),
      utf8_asked_(is_utf8_name(encoding)),
      advice_(advice),
      chunk_(std::max<std::size_t>(chunk, 1)) {
  if (!utf8_asked_) decoder_.emplace(encoding);
}

text_input::status text_input::fail(std::string what, std::string& piece, std::size_t good) {
  fault_ = std::move(what);
  at_end_ = true;
  rest_.clear();
  // The text ends at its fault: what came before it is handed on first, as the last piece, so
  // that what a reader makes of a bad text is the same however it is read.
  piece.resize(good);
  if (piece.empty()) return status::fault;
  fault_waits_ = true;
  return status::piece;
}

void text_input::drop_byte_order_mark(std::string& piece) {
  if (!piece.starts_with(kUtf8ByteOrderMark)) return;
  piece.erase(0, kUtf8ByteOrderMark.size());
  // Offsets of UTF-8 faults still count from the file's start.
  if (!decoder_) passed_ += kUtf8ByteOrderMark.size();
}

std::string_view text_input::start() {
  if (!start_read_) {
    start_read_ = true;
    // A byte or three past the start, so that text_start cuts it back to a whole character
    // exactly where it cuts the whole text.
    const std::size_t wanted = kDetectionBytes + 4;
    std::size_t have = 0;
    while (have < wanted) {
      std::string piece;
      if (read_piece(piece) != status::piece) break;
      have += piece.size();
      held_.push_back(std::move(piece));
    }
    // Nearly always the first piece holds the start: it is looked at where it is.
    if (held_.size() == 1) return text_start(held_.front());
    for (const std::string& piece : held_) {
      start_.append(piece, 0, std::min(piece.size(), wanted - start_.size()));
      if (start_.size() == wanted) break;
    }
  }
  return text_start(held_.size() == 1 && start_.empty() ? std::string_view(held_.front())
                                                        : std::string_view(start_));
}

text_input::status text_input::next(std::string& piece) {
  if (handed_ < held_.size()) {
    piece.swap(held_[handed_++]);
    if (handed_ == held_.size()) {
      held_.clear();
      handed_ = 0;
    }
    return status::piece;
  }
  return read_piece(piece);
}

text_input::status text_input::read_piece(std::string& piece) {
  if (fault_waits_) {
    fault_waits_ = false;
    piece.clear();
    return status::fault;
  }
  if (!fault_.empty()) return status::fault;
  // The piece is read into the caller's string, after what was left of the chunk before: one
  // block of memory holds every piece, still in the core's cache when it is counted.
  piece.assign(rest_);
  while (!at_end_) {
    // UTF-8 is read straight into the piece; only the first chunk, which may carry a byte-order
    // mark, and text to decode go through raw_. The first read takes the longest mark whole,
    // however small the chunks.
    const bool first = first_;
    first_ = false;
    std::string& into = first || decoder_ ? raw_ : piece;
    const std::size_t before = into.size();
    const std::size_t want = first ? std::max<std::size_t>(chunk_, 4) : chunk_;
    if (std::string reason = source_.read(into, want); !reason.empty()) {
      // What was checked before this read is whole characters.
      return fail(reason, piece, done_);
    }
    at_end_ = into.size() - before < want;
    if (first && utf8_asked_) {
      if (std::optional<std::string> marked = encoding_of_mark(raw_)) {
        from_ = *marked;
        decoder_.emplace(from_);
      }
    }
    if (decoder_) {
      const std::size_t bad = decoder_->decode(raw_, at_end_, piece);
      raw_.clear();
      if (first) drop_byte_order_mark(piece);
      if (bad != stream_decoder::kNoError) {
        return fail(invalid_in(from_, bad), piece, piece.size());
      }
    } else if (first) {
      piece.swap(raw_);  // nothing was left before the first chunk
      drop_byte_order_mark(piece);
      if (utf8_asked_) {
        if (std::optional<std::string> other = ascii_lookalike(piece)) {
          warning_ =
              "it is ASCII but reads as " + *other + ": counted as ASCII; try --encoding " + *other;
        }
      }
    }
    // The decoder writes whole characters only.
    const std::size_t whole = decoder_ || at_end_ ? piece.size() : whole_characters(piece);
    if (!decoder_) {
      const std::string_view unchecked(piece.data() + done_, whole - done_);
      if (std::optional<std::size_t> bad = find_invalid_utf8(unchecked)) {
        std::string what = invalid_in("UTF-8", passed_ + done_ + *bad);
        if (std::optional<std::string> other = likely_encoding(piece)) {
          what += " (it reads as " + *other +
                  (advice_ == encoding_advice::option
                       ? ": try --encoding " + *other + ")"
                       : ": save it as UTF-8; this file is read as UTF-8, or UTF-16 or UTF-32 "
                         "with a byte-order mark, whatever --encoding says)");
        }
        return fail(what, piece, done_ + *bad);
      }
    }
    const std::size_t cut = at_end_           ? piece.size()
                            : line_ends_only_ ? last_line_end(piece, done_)
                                              : last_cut(piece, done_);
    done_ = whole - cut;  // a cut follows a whole character
    if (cut > 0) {
      rest_.assign(piece, cut);
      piece.resize(cut);
      passed_ += cut;
      return status::piece;
    }
  }
  rest_.clear();
  return status::end;
}

}  // namespace cipin
