// command_support: what cipin-cli's commands share: reports, checked writes, and files read a
// piece at a time, cut as the run's cut_choice decides, and counted on many threads.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "count/parallel_pieces.h"
#include "segment/script.h"
#include "segment/text_cut.h"
#include "text_io/text_count.h"
#include "text_io/text_input.h"

namespace cipin {

// kCorpusPiece: the piece corpus analyses are cut in on many threads. 256 KiB: the reader's
// work on a piece is small beside cutting it, and a thread's token vectors, kept from piece to
// piece, stay small enough to need no new pages.
constexpr std::size_t kCorpusPiece = std::size_t{256} << 10;

inline void complain(std::FILE* err, const std::string& name, std::string_view what) {
  // What was written before the report comes before it, where both go to one file.
  std::fflush(stdout);
  std::string line = "cipin-cli: ";
  line.append(name).append(": ").append(what).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), err);
}

// flush_checked: flushes `out`; false when it did not take what it held (reported).
inline bool flush_checked(std::FILE* out, std::FILE* err) {
  if (std::fflush(out) == 0 && !std::ferror(out)) return true;
  const std::string line =
      std::string("cipin-cli: standard output: ") + std::strerror(errno) + "\n";
  std::fwrite(line.data(), 1, line.size(), err);
  return false;
}

// read_as_it_comes: whether `out` is a terminal, a pipe or a socket, or cannot be told: where
// someone may be reading as it is written. Looked at once for each stream.
inline bool read_as_it_comes(std::FILE* out) {
  static thread_local std::FILE* known = nullptr;
  static thread_local bool live = true;
  if (out != known) {
    struct stat about {};
    const int fd = fileno(out);
    live = fd < 0 || isatty(fd) || fstat(fd, &about) != 0 || S_ISFIFO(about.st_mode) ||
           S_ISSOCK(about.st_mode);
    known = out;
  }
  return live;
}

// Writes `text`, and flushes it when someone may be reading as it comes (a terminal, a pipe);
// into a file, the stream's buffer gathers what many small files write. False when `out` did
// not take it (reported); the run flushes `out` at its end (cli_main).
inline bool write_checked(std::FILE* out, std::FILE* err, std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out);
  if (read_as_it_comes(out)) return flush_checked(out, err);
  if (!std::ferror(out)) return true;
  return flush_checked(out, err);
}

inline int out_of_memory(std::FILE* err, std::string_view doing, const std::string& path) {
  const std::string line =
      "cipin-cli: out of memory while " + std::string(doing) + " " + display_name(path) + "\n";
  std::fwrite(line.data(), 1, line.size(), err);
  return 1;
}

// report_cut: what a run says of a file once it knows how the file is cut: the input's warning,
// and that the file is cut converted when it is.
inline void report_cut(const text_input& input, const text_cut& how, const std::string& path,
                       std::FILE* err) {
  if (!input.warning().empty()) complain(err, display_name(path), "warning: " + input.warning());
  if (!how.converted()) return;
  complain(err, display_name(path),
           "cut as " + std::string(script_description(how.read_as)) + " (OpenCC " +
               std::string(conversion_of(how.read_as)) + ")");
}

// read_file: `read(input)` on the text of the file at `path`, read as `options` says in chunks
// of `chunk` bytes, once it is open; its warning and how it is cut are reported by `reported`,
// which read calls when it knows. {{}, the system's reason} when the file cannot be opened.
template <class Read>
counted_text read_file(const std::string& path, const cli_options& options, std::size_t chunk,
                       Read read, std::FILE* err) {
  file_source file(path);
  if (!file.error().empty()) return {{}, file.error()};
  text_input input(file, options.encoding, chunk);
  return read(input, [&](const text_cut& how) { report_cut(input, how, path, err); });
}

// count_file: counts the file at `path` into `counts` with `counter` (count_text), each count
// readied by `set(count, how)`, the cut reported on `err`; what it was cut as, and "" or what
// went wrong (the counts then hold the text before it).
template <class Counts, class Set>
counted_text count_file(const std::string& path, const cli_options& options,
                        const cut_choice& choice, parallel_pieces<Counts>& counter, Counts& counts,
                        Set set, std::FILE* err) {
  return read_file(
      path, options, counter.piece_size(),
      [&](text_input& input, auto reported) {
        return count_text(input, choice, counter, counts, set, reported);
      },
      err);
}

// How counting the files ended: its exit status, and whether it went through every file.
struct counted_files {
  int status = 0;
  bool whole = true;
};

// count_each_file: counts each of `files` (read as `options` says, cut as `choice` decides) into
// `file_counts` with `counter`, each count readied by `set(count, how)`; a file read well is
// joined to the total by `join(index, file_counts, how)` (index: the file's place in `files`),
// and `table(first)` is written after it; a bad one is reported and adds nothing. Out of memory,
// or standard output failing, ends the run: the total may then hold part of a file.
template <class Counts, class Set, class Join, class Table>
counted_files count_each_file(const std::vector<std::string>& files, const cli_options& options,
                              const cut_choice& choice, parallel_pieces<Counts>& counter,
                              Counts& file_counts, Set set, Join join, Table table, std::FILE* out,
                              std::FILE* err) {
  int status = 0;
  bool first = true;
  for (std::size_t index = 0; index < files.size(); ++index) {
    const std::string& path = files[index];
    try {
      // A file's words join the total only once it has all been read well.
      file_counts.clear();
      const counted_text counted =
          count_file(path, options, choice, counter, file_counts, set, err);
      if (!counted.fault.empty()) {
        complain(err, display_name(path), counted.fault);
        status = 1;
        continue;
      }
      join(index, file_counts, counted.how);
      if (!write_checked(out, err, table(first))) return {1, false};
      first = false;
    } catch (const std::bad_alloc&) {
      counter.discard();
      return {out_of_memory(err, "counting", path), false};
    }
  }
  return {status, true};
}

}  // namespace cipin
