// cipin-cli: the counting of the cipin window, for files and pipes. Wiring only: read the command
// line, the dictionaries, stop words and merge tables, count or cut the files, exit with the
// status.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/picture_loader.h"
#include "count/merge_table.h"
#include "segment/user_words.h"
#include "text_io/idf_file.h"
#include "text_io/merge_file.h"
#include "text_io/stop_words.h"
#include "text_io/text_input.h"
#include "text_io/user_dictionary.h"

namespace {

void write_to(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// Reads each of `files` with `add`, which returns "" or a report naming the file; the exit
// status when one cannot be opened (2), is wrong (2) or does not fit in memory (1), reported as
// "cipin-cli: REPORT" or "cipin-cli: out of memory while reading WHAT NAME".
int read_each(const std::vector<std::string>& files, std::string_view what,
              const std::function<std::string(cipin::file_source&, const std::string&)>& add) {
  for (const std::string& path : files) {
    const std::string name = cipin::display_name(path);
    std::string fault;
    try {
      cipin::file_source file(path);
      fault = file.error().empty() ? add(file, name) : name + ": " + file.error();
    } catch (const std::bad_alloc&) {
      write_to(stderr, "cipin-cli: out of memory while reading " + std::string(what) + name + "\n");
      return 1;
    }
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
    // Entries that can never be cut out are reported and kept.
    const int status = read_each(line.options.dictionary_files, "the dictionary ",
                                 [&](cipin::file_source& file, const std::string& name) {
                                   std::vector<std::string> warnings;
                                   std::string fault =
                                       cipin::add_dictionary_file(file, name, *user, warnings);
                                   for (const std::string& w : warnings)
                                     write_to(stderr, "cipin-cli: " + w + "\n");
                                   return fault;
                                 });
    if (status) return status;
  }
  const cipin::user_words* words = user && !user->empty() ? &*user : nullptr;
  if (line.options.mode != cipin::cli_mode::count) {
    return cipin::run_tokens(line.options, words, stdout, stderr);
  }
  cipin::word_set stop_words;
  if (const int status = read_each(line.options.stop_word_files, "the stop words of ",
                                   [&](cipin::file_source& file, const std::string& name) {
                                     const std::string fault = add_stop_words(file, stop_words);
                                     return fault.empty() ? fault : name + ": " + fault;
                                   })) {
    return status;
  }
  cipin::merge_table merge;
  if (const int status = read_each(line.options.merge_files, "the merge table ",
                                   [&](cipin::file_source& file, const std::string& name) {
                                     return cipin::add_merge_file(file, name, merge);
                                   })) {
    return status;
  }
  std::optional<cipin::idf_table> idf;
  if (!line.options.idf_file.empty()) {
    idf.emplace();
    if (const int status = read_each({line.options.idf_file}, "the idf table ",
                                     [&](cipin::file_source& file, const std::string& name) {
                                       return cipin::read_idf_file(file, name, *idf);
                                     })) {
      return status;
    }
  }
  // Drawing loads Qt's GUI libraries, so only when asked; what would stop it is found before
  // counting.
  const cipin::cli_options& o = line.options;
  const bool draws = !o.cloud_path.empty() || !o.chart_path.empty();
  const cipin::picture_module* pictures = nullptr;
  cipin::picture_request request{{}, o.cloud, o.cloud_path, o.chart, o.chart_path};
  if (draws) {
    std::string error;
    pictures = cipin::load_picture_module(error);
    if (pictures) error = pictures->check(request);
    if (!error.empty()) {
      write_to(stderr, "cipin-cli: " + error + "\n");
      return 2;
    }
  }
  int status = cipin::run_count(o, stop_words, merge, words, idf ? &*idf : nullptr, stdout, stderr,
                                draws ? &request.words : nullptr);
  if (draws) {
    std::vector<std::string> report;
    if (!pictures->draw(request, report)) status = 1;
    for (const std::string& r : report) write_to(stderr, "cipin-cli: " + r + "\n");
  }
  return status;
}
