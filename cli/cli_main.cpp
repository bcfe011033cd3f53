// Wiring only: read the command line, the dictionaries, stop words and merge tables, count or cut
// the files, draw, and turn each outcome into its line and status.
#include "cli/cli_main.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/options.h"
#include "cli/picture_loader.h"
#include "segment/script.h"
#include "segment/text_cut.h"
#include "text_io/idf_file.h"
#include "text_io/main_dictionary.h"
#include "text_io/text_input.h"
#include "text_io/user_vocabulary.h"

namespace cipin {
namespace {

void write_to(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// Reads each of `files` with `add`, which returns "" or a report naming the file; the exit
// status when one cannot be opened (2), is wrong (2) or does not fit in memory (1), reported as
// "cipin-cli: REPORT" or "cipin-cli: out of memory while reading WHAT NAME".
int read_each(const std::vector<std::string>& files, std::string_view what, std::FILE* err,
              const std::function<std::string(file_source&, const std::string&)>& add) {
  for (const std::string& path : files) {
    const std::string name = display_name(path);
    std::string fault;
    try {
      file_source file(path);
      fault = file.error().empty() ? add(file, name) : name + ": " + file.error();
    } catch (const std::bad_alloc&) {
      write_to(err, "cipin-cli: out of memory while reading " + std::string(what) + name + "\n");
      return 1;
    }
    if (!fault.empty()) {
      write_to(err, "cipin-cli: " + fault + "\n");
      return 2;
    }
  }
  return 0;
}

// Whether the paths `a` and `b` name one file: the same inode when both exist, else the same
// path once made absolute and rid of "." and "..", links followed as far as they exist.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  const auto resolved = [](const std::string& path) -> std::optional<std::filesystem::path> {
    std::error_code error;
    std::filesystem::path p = std::filesystem::absolute(path, error);
    if (!error) p = std::filesystem::weakly_canonical(p, error);
    if (error) return std::nullopt;
    return p;
  };
  const std::optional<std::filesystem::path> pa = resolved(a), pb = resolved(b);
  return pa && pb && *pa == *pb;
}

int run(const std::vector<std::string_view>& args, std::FILE* out, std::FILE* err) {
  const parsed_command_line line =
      parse_command_line(args, std::max(1u, std::thread::hardware_concurrency()));
  if (!line.run) {
    write_to(err, line.err);
    write_to(out, line.out);
    if (std::fflush(out) != 0 || std::ferror(out)) {
      write_to(err, "cipin-cli: standard output: " + std::string(std::strerror(errno)) + "\n");
      return 1;
    }
    return line.status;
  }
  const cli_options& o = line.options;
  const bool draws = !o.cloud_path.empty() || !o.chart_path.empty();
  if (!o.cloud_path.empty() && !o.chart_path.empty() && same_file(o.cloud_path, o.chart_path)) {
    // Compared as files, which the options alone cannot do ("a.png" and "./a.png").
    write_to(err, usage_error_text("--cloud and --chart name the same picture"));
    return 2;
  }
  // The user's own files, as each mode reads them: the dictionaries and phrases by every mode,
  // stop words by those that rank, merge tables by those that count.
  const bool cuts_only = o.mode == cli_mode::tokens || o.mode == cli_mode::tagged ||
                         o.mode == cli_mode::kwic || o.mode == cli_mode::collocates ||
                         o.mode == cli_mode::ngrams;
  vocabulary_files files;
  files.text_script = o.text_script;
  files.main_dictionary = o.main_dictionary_file;
  files.dictionaries = o.dictionary_files;
  files.kept_phrases = o.keep_whole_files;
  if (!cuts_only) files.stop_words = o.stop_word_files;
  if (!cuts_only && o.mode != cli_mode::new_words) files.merge_tables = o.merge_files;
  const vocabulary_load got = load_vocabulary(files, default_dictionary_cache(), display_name);
  // Entries that can never be cut out are reported and kept.
  for (const std::string& w : got.warnings) write_to(err, "cipin-cli: " + w + "\n");
  if (!got.out_of_memory.empty()) {
    write_to(err, "cipin-cli: out of memory while reading " + got.out_of_memory + "\n");
    return 1;
  }
  if (!got.error.empty()) {
    write_to(err, "cipin-cli: " + got.error + "\n");
    return 2;
  }
  const user_vocabulary& vocabulary = *got.vocabulary;
  count_inputs inputs;
  inputs.choice = vocabulary.choice();
  if (o.mode == cli_mode::tokens || o.mode == cli_mode::tagged) {
    return run_tokens(o, inputs, out, err);
  }
  if (o.mode == cli_mode::kwic || o.mode == cli_mode::collocates || o.mode == cli_mode::ngrams) {
    return run_corpus(o, inputs, out, err);
  }
  inputs.stop_words = &vocabulary.stop_words();
  if (o.mode == cli_mode::new_words) return run_new_words(o, inputs, out, err);
  inputs.merge = &vocabulary.merge();
  std::optional<idf_table> idf;
  if (!o.idf_file.empty()) {
    idf.emplace();
    if (const int status = read_each({o.idf_file}, "the idf table ", err,
                                     [&](file_source& file, const std::string& name) {
                                       return read_idf_file(file, name, *idf);
                                     })) {
      return status;
    }
    inputs.idf = &*idf;
  }
  if (o.mode == cli_mode::keyness) return run_keyness(o, inputs, out, err);
  if (o.by_file) return run_by_file(o, inputs, out, err);
  // Drawing loads Qt's GUI libraries, so only when asked; what would stop it is found before
  // counting.
  const picture_module* pictures = nullptr;
  picture_request request{{}, o.cloud, o.cloud_path, o.chart, o.chart_path};
  if (draws) {
    // A module that cannot be loaded, or no room to draw, is a resource that failed (1); a
    // build that draws nothing, or options the module refuses, a request it cannot serve (2).
    std::string error = CIPIN_DRAWS ? drawing_room_fault(request) : std::string();
    if (!error.empty()) {
      write_to(err, "cipin-cli: " + error + "\n");
      return 1;
    }
    pictures = load_picture_module(error);
    if (!pictures) {
      write_to(err, "cipin-cli: " + error + "\n");
      return CIPIN_DRAWS ? 1 : 2;
    }
    error = pictures->check(request);
    if (!error.empty()) {
      write_to(err, "cipin-cli: " + error + "\n");
      return 2;
    }
  }
  std::optional<std::vector<picture_word>> pictured;
  int status = run_count(o, inputs, out, err, draws ? &pictured : nullptr);
  // A run cut short draws nothing: its totals may hold part of a file, or its tables never
  // reached standard output.
  if (pictured && !flush_checked(out, err)) return 1;
  if (pictured) {
    // Counting may have taken what room there was.
    if (const std::string fault = drawing_room_fault(request); !fault.empty()) {
      write_to(err, "cipin-cli: " + fault + "\n");
      return 1;
    }
    request.words = std::move(*pictured);
    std::vector<std::string> report;
    if (!pictures->draw(request, report)) status = 1;
    for (const std::string& r : report) write_to(err, "cipin-cli: " + r + "\n");
  }
  return status;
}

}  // namespace

int cli_main(const std::vector<std::string_view>& args, std::FILE* out, std::FILE* err) {
  try {
    const int status = run(args, out, err);
    // What the stream's buffer still holds (write_checked flushes only where it is read as it
    // comes); a failure was reported by the write that met it, or is now.
    if (std::ferror(out)) return 1;
    return flush_checked(out, err) ? status : 1;
  } catch (const std::bad_alloc&) {
    std::fputs("cipin-cli: out of memory\n", err);
    return 1;
  } catch (const std::exception& e) {
    // Whatever else gives out (a text past what a size can hold, a resource the system
    // refuses): one line, as any failure of the run.
    const std::string line = std::string("cipin-cli: ") + e.what() + "\n";
    std::fwrite(line.data(), 1, line.size(), err);
    return 1;
  }
}

}  // namespace cipin
