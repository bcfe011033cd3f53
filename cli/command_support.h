// command_support: what cipin-cli's commands share: reports, checked writes, and files read a
// piece at a time, cut in the script each asks for, and counted on many threads.
#pragma once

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
#include "text_io/text_input.h"

namespace cipin {

inline void complain(std::FILE* err, const std::string& name, std::string_view what) {
  std::string line = "cipin-cli: ";
  line.append(name).append(": ").append(what).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), err);
}

// Writes `text` and flushes; false when `out` did not take it (reported).
inline bool write_checked(std::FILE* out, std::FILE* err, std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out);
  if (std::fflush(out) == 0 && !std::ferror(out)) return true;
  const std::string line =
      std::string("cipin-cli: standard output: ") + std::strerror(errno) + "\n";
  std::fwrite(line.data(), 1, line.size(), err);
  return false;
}

inline int out_of_memory(std::FILE* err, std::string_view doing, const std::string& path) {
  const std::string line =
      "cipin-cli: out of memory while " + std::string(doing) + " " + display_name(path) + "\n";
  std::fwrite(line.data(), 1, line.size(), err);
  return 1;
}

// Reports the input's warning, once, when it has one.
inline void warn_once(const text_input& input, const std::string& path, bool& warned,
                      std::FILE* err) {
  if (warned || input.warning().empty()) return;
  complain(err, display_name(path), "warning: " + input.warning());
  warned = true;
}

// read_pieces: reads the file at `path` a piece of about `chunk` bytes at a time, calling
// `take(piece)` with each (it may keep the piece's memory, leaving an empty string); a warning
// about the file goes to `err` at once. "" or what went wrong: the file's error, or the input's
// fault after the pieces before it.
template <class Take>
std::string read_pieces(const std::string& path, const std::string& encoding, std::size_t chunk,
                        std::FILE* err, Take take) {
  file_source file(path);
  if (!file.error().empty()) return file.error();
  text_input input(file, encoding, chunk);
  std::string piece;
  bool warned = false;
  text_input::status status;
  while ((status = input.next(piece)) == text_input::status::piece) {
    warn_once(input, path, warned, err);
    take(piece);
  }
  return status == text_input::status::fault ? input.fault() : std::string();
}

// How a file is cut: by `converter` (null: as it stands), with `user`'s words.
struct file_cut {
  const script_converter* converter;
  const user_words* user;
};

// cut_of: how the file at `path` is cut: in the script asked for, or under auto in the one its
// first piece shows; converted, with the converted user words, unless that is simplified. A file
// cut converted is reported on `err`.
inline file_cut cut_of(const cli_options& options, const count_inputs& inputs,
                       std::string_view first_piece, const std::string& path, std::FILE* err) {
  const script s =
      options.text_script == script::automatic ? detect_script(first_piece) : options.text_script;
  if (s == script::simplified) return {nullptr, inputs.user};
  complain(err, display_name(path),
           "cut as " + std::string(script_description(s)) + " (OpenCC " +
               std::string(conversion_of(s)) + ")");
  return {converter_chosen(options.text_script), inputs.converted_user};
}

// Counts the file at `path` into `counts`, piece by piece, after `prepare(first_piece)` has set
// how its pieces are counted; "" or what went wrong (the counts then hold an unknown part of it).
template <class Counts, class Prepare>
std::string count_file(const std::string& path, const std::string& encoding,
                       parallel_pieces<Counts>& counter, Counts& counts, Prepare prepare,
                       std::FILE* err) {
  bool first = true;
  // add hands back the memory of an earlier piece.
  std::string fault =
      read_pieces(path, encoding, counter.piece_size(), err, [&](std::string& piece) {
        if (first) prepare(path, std::string_view(piece));
        first = false;
        counter.add(piece, counts);
      });
  if (fault.empty()) counter.flush(counts);
  return fault;
}

// How counting the files ended: its exit status, and whether it went through every file.
struct counted_files {
  int status = 0;
  bool whole = true;
};

// count_each_file: counts each of `files` (read as `options` says) into `file_counts` with
// `counter`, after `prepare(path, first_piece)` has set how; a file read well is joined to the
// total by `join(index, file_counts)` (index: the file's place in `files`), and `table(first)` is
// written after it; a bad one is reported and adds nothing. Out of memory, or standard output
// failing, ends the run: the total may then hold part of a file.
template <class Counts, class Prepare, class Join, class Table>
counted_files count_each_file(const std::vector<std::string>& files, const cli_options& options,
                              parallel_pieces<Counts>& counter, Counts& file_counts,
                              Prepare prepare, Join join, Table table, std::FILE* out,
                              std::FILE* err) {
  int status = 0;
  bool first = true;
  for (std::size_t index = 0; index < files.size(); ++index) {
    const std::string& path = files[index];
    try {
      // A file's words join the total only once it has all been read well.
      file_counts.clear();
      if (std::string fault =
              count_file(path, options.encoding, counter, file_counts, prepare, err);
          !fault.empty()) {
        counter.discard();  // pieces read before the fault must not join the next file
        complain(err, display_name(path), fault);
        status = 1;
        continue;
      }
      join(index, file_counts);
      if (!write_checked(out, err, table(first))) return {1, false};
      first = false;
    } catch (const std::bad_alloc&) {
      return {out_of_memory(err, "counting", path), false};
    }
  }
  return {status, true};
}

}  // namespace cipin
