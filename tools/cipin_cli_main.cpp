// cipin-cli: the counting of the cipin window, for files and pipes.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "counting/segmenter.h"
#include "counting/text_formats/diagnostic_lines.h"
#include "counting/text_formats/json_string.h"
#include "counting/text_formats/text_decoding.h"
#include "counting/word_tally.h"

namespace {

constexpr std::string_view kUsage =
    "usage: cipin-cli [--encoding NAME] [FILE...]\n"
    "       cipin-cli --tokens [--encoding NAME] [FILE...]\n"
    "\n"
    "Counts the words of each FILE as one press of cipin's count button: after each file it\n"
    "prints the ten most frequent words of all files so far, their words and their counts.\n"
    "\n"
    "  --tokens         print every token of each FILE on its own line, as a JSON string\n"
    "  --encoding NAME  the files' encoding (GB18030, GBK, Big5, UTF-16, ...; default UTF-8)\n"
    "  --help           show this help\n"
    "  --version        show the version\n"
    "\n"
    "With no FILE, or when FILE is -, read standard input.\n";

constexpr std::string_view kVersion = "cipin-cli " CIPIN_VERSION "\n";

// A failed write is not reported here: it sets stdout's error flag, which main tests at the end.
void write_out(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void complain(std::string_view name, std::string_view what) {
  std::string line = "cipin-cli: ";
  line.append(name).append(": ").append(what).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// The whole content of the file, or nullopt with the reason already reported.
std::optional<std::string> read_input(const std::string& path) {
  bool is_stdin = path == "-";
  std::FILE* f = is_stdin ? stdin : std::fopen(path.c_str(), "rb");
  if (!f) {
    complain(path, std::strerror(errno));
    return std::nullopt;
  }
  std::string content;
  char chunk[1 << 16];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) content.append(chunk, got);
  // Taken before fclose, which may change errno. It is 0 when the loop ended at the end of the
  // file.
  int error = std::ferror(f) ? errno : 0;
  if (!is_stdin) std::fclose(f);
  if (error) {
    complain(is_stdin ? "standard input" : path, std::strerror(error));
    return std::nullopt;
  }
  return content;
}

// Prints the tokens of `text`, one JSON string a line, without holding them all at once.
void print_tokens(cipin::segmenter& seg, std::string_view text) {
  std::string out;
  // Before an append `out` holds under 65536 bytes and has room for 131072, so a token whose JSON
  // form is shorter than 64 KiB does not make it grow.
  out.reserve(1 << 17);
  seg.segment(text, [&](std::string_view token) {
    cipin::append_json_string(out, token);
    out.push_back('\n');
    if (out.size() >= (1 << 16)) {
      write_out(out);
      out.clear();
    }
  });
  // Writes what stayed below the threshold, which for a short text is the whole output.
  write_out(out);
}

// Returns the exit status 2 for main to pass on, apart from the 1 that a failed file or a failed
// output gives.
int usage_error(std::string_view message) {
  std::string text = "cipin-cli: ";
  text.append(message).append("\n").append(kUsage);
  std::fwrite(text.data(), 1, text.size(), stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool tokens = false;
  std::string encoding = "UTF-8";
  std::vector<std::string> files;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // A lone "-" is a file though it starts with a dash, and after "--" everything is: "--
    // --tokens" reads a file named --tokens.
    if (options_done || arg == "-" || !arg.starts_with("-")) {
      files.emplace_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--tokens") {
      tokens = true;
    } else if (arg == "--encoding" || arg.starts_with("--encoding=")) {
      if (arg == "--encoding") {
        // The name is the next argument, so `i` steps over it. The test must come before argv[i]
        // is read, as argv[argc] is null.
        if (++i == argc) return usage_error("--encoding needs a NAME");
        encoding = argv[i];
      } else {
        // "--encoding=Big5" loses its first 11 characters, which leaves "Big5".
        encoding = arg.substr(std::string_view("--encoding=").size());
      }
      // Tested while the arguments are read, so an unknown name ends the run before any file is
      // opened. When the option is repeated, the last name holds for all files.
      if (!cipin::is_known_encoding(encoding)) {
        return usage_error("unknown encoding " + encoding);
      }
    } else if (arg == "--help") {
      // Acts as soon as it is reached: "--help --bad" prints the help and returns 0, while "--bad
      // --help" is a usage error.
      write_out(kUsage);
      return 0;
    } else if (arg == "--version") {
      write_out(kVersion);
      return 0;
    } else {
      return usage_error("unknown option " + std::string(arg));
    }
  }
  if (files.empty()) files.emplace_back("-");

  cipin::segmenter seg;
  // Lives across the loop, so counts add up from file to file. A file that cannot be read or
  // decoded is skipped before it adds anything.
  cipin::word_tally tally;
  int status = 0;
  for (const std::string& file : files) {
    std::optional<std::string> bytes = read_input(file);
    if (!bytes) {
      // Remembered while the other files go on, so one failed file makes the exit status 1 even
      // when the rest succeed.
      status = 1;
      continue;
    }
    // The bytes are handed over and not used again, which avoids keeping a second copy of a large
    // file.
    cipin::decoded_text text = cipin::decode_to_utf8(std::move(*bytes), encoding);
    if (!text.ok()) {
      std::string what = "invalid " + encoding + " at byte " + std::to_string(text.bad_byte);
      if (text.looks_like_gb18030) what += " (it reads as GB18030: try --encoding GB18030)";
      complain(file == "-" ? "standard input" : file, what);
      status = 1;
      continue;
    }
    if (tokens) {
      print_tokens(seg, text.utf8);
    } else {
      tally.add_words(text.utf8);
      write_out(cipin::diagnostic_lines(tally.rank_top_10()));
    }
    // Sends out this file's results before the next is read, which matters when stdout is a pipe
    // and the next input is slow.
    std::fflush(stdout);
  }
  // Buffered output may fail only when flushed, as on a full disk, while ferror still shows a
  // write that failed earlier. Either gives 1, even if every file was read.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::perror("cipin-cli: standard output");
    return 1;
  }
  return status;
}
