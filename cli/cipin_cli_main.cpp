// cipin-cli: the counting of the cipin window, for files and pipes. Wiring only: read the command
// line, read the stop words, count or cut the files, exit with the status.
#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/merge_table.h"
#include "cli/options.h"
#include "cli/stop_words.h"
#include "cli/text_input.h"
#include "cli/user_dictionary.h"
#include "counting/user_words.h"

namespace {

void write_to(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// The stop words of every file named, or the exit status when one cannot be read (reported).
int read_stop_words(const std::vector<std::string>& files, cipin::word_set& words) {
  for (const std::string& path : files) {
    std::string fault;
    try {
      cipin::file_source file(path);
      fault = file.error().empty() ? cipin::add_stop_words(file, words) : file.error();
    } catch (const std::bad_alloc&) {
      write_to(stderr, "cipin-cli: out of memory while reading the stop words of " +
                           cipin::display_name(path) + "\n");
      return 1;
    }
    if (!fault.empty()) {
      write_to(stderr, "cipin-cli: " + cipin::display_name(path) + ": " + fault + "\n");
      return 2;
    }
  }
  return 0;
}

// The groups of every merge file named, or the exit status when one cannot be read or holds a
// word twice (reported).
int read_merge_tables(const std::vector<std::string>& files, cipin::merge_table& table) {
  for (const std::string& path : files) {
    std::string fault;
    try {
      cipin::file_source file(path);
      fault = file.error().empty() ? table.add_file(file, cipin::display_name(path))
                                   : cipin::display_name(path) + ": " + file.error();
    } catch (const std::bad_alloc&) {
      write_to(stderr, "cipin-cli: out of memory while reading the merge table " +
                           cipin::display_name(path) + "\n");
      return 1;
    }
    if (!fault.empty()) {
      write_to(stderr, "cipin-cli: " + fault + "\n");
      return 2;
    }
  }
  return 0;
}

// The words of every dictionary file named, in order, or the exit status when one cannot be read
// or is wrong (reported); entries that can never be cut out are reported and kept.
int read_dictionaries(const std::vector<std::string>& files, cipin::user_words& words) {
  for (const std::string& path : files) {
    std::string fault;
    std::vector<std::string> warnings;
    try {
      cipin::file_source file(path);
      fault = file.error().empty()
                  ? cipin::add_dictionary_file(file, cipin::display_name(path), words, warnings)
                  : cipin::display_name(path) + ": " + file.error();
    } catch (const std::bad_alloc&) {
      write_to(stderr, "cipin-cli: out of memory while reading the dictionary " +
                           cipin::display_name(path) + "\n");
      return 1;
    }
    for (const std::string& warning : warnings) write_to(stderr, "cipin-cli: " + warning + "\n");
    if (!fault.empty()) {
      write_to(stderr, "cipin-cli: " + fault + "\n");
      return 2;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  const cipin::parsed_command_line line =
      cipin::parse_command_line(args, std::max(1u, std::thread::hardware_concurrency()));
  if (!line.run) {
    write_to(stderr, line.err);
    write_to(stdout, line.out);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::perror("cipin-cli: standard output");
      return 1;
    }
    return line.status;
  }
  // Made only when asked for: it costs a table of the model's weights and some memory.
  std::optional<cipin::user_words> user;
  if (!line.options.dictionary_files.empty()) {
    user.emplace();
    if (const int status = read_dictionaries(line.options.dictionary_files, *user)) return status;
  }
  const cipin::user_words* words = user && !user->empty() ? &*user : nullptr;
  if (line.options.mode == cipin::cli_mode::tokens) {
    return cipin::run_tokens(line.options, words, stdout, stderr);
  }
  cipin::word_set stop_words;
  if (const int status = read_stop_words(line.options.stop_word_files, stop_words)) return status;
  cipin::merge_table merge;
  if (const int status = read_merge_tables(line.options.merge_files, merge)) return status;
  return cipin::run_count(line.options, stop_words, merge, words, stdout, stderr);
}
