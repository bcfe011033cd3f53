// cipin-cli: the counting of the cipin window, for files and pipes.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "counting/json_string.h"
#include "counting/segmenter.h"
#include "counting/utf8_check.h"

namespace {

constexpr std::string_view kUsage =
    "usage: cipin-cli --tokens [FILE...]\n"
    "\n"
    "  --tokens   print every token of each FILE on its own line, as a JSON string\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "\n"
    "With no FILE, or when FILE is -, read standard input. Input is UTF-8.\n";

constexpr std::string_view kVersion = "cipin-cli 0.1.0\n";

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
  out.reserve(1 << 17);
  seg.segment(text, [&](std::string_view token) {
    cipin::append_json_string(out, token);
    out.push_back('\n');
    if (out.size() >= (1 << 16)) {
      write_out(out);
      out.clear();
    }
  });
  write_out(out);
}

}  // namespace

int main(int argc, char** argv) {
  bool tokens = false;
  std::vector<std::string> files;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (options_done || arg == "-" || !arg.starts_with("-")) {
      files.emplace_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--tokens") {
      tokens = true;
    } else if (arg == "--help") {
      write_out(kUsage);
      return 0;
    } else if (arg == "--version") {
      write_out(kVersion);
      return 0;
    } else {
      std::fprintf(stderr, "cipin-cli: unknown option %s\n%.*s", argv[i],
                   static_cast<int>(kUsage.size()), kUsage.data());
      return 2;
    }
  }
  if (!tokens) {
    std::fprintf(stderr, "cipin-cli: nothing to do\n%.*s", static_cast<int>(kUsage.size()),
                 kUsage.data());
    return 2;
  }
  if (files.empty()) files.emplace_back("-");

  cipin::segmenter seg;
  int status = 0;
  for (const std::string& file : files) {
    std::optional<std::string> text = read_input(file);
    if (!text) {
      status = 1;
      continue;
    }
    if (auto bad = cipin::find_invalid_utf8(*text)) {
      complain(file, "invalid UTF-8 at byte " + std::to_string(*bad));
      status = 1;
      continue;
    }
    print_tokens(seg, *text);
  }
  if (std::fflush(stdout) != 0) {
    std::perror("cipin-cli: standard output");
    return 1;
  }
  return status;
}
