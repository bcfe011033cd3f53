// cipin-cli: the counting of the cipin window, for files and pipes.
#include <unicode/ucnv.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "cli/chunk_cuts.h"
#include "cli/json_string.h"
#include "cli/parallel_counts.h"
#include "cli/ranking_formats.h"
#include "cli/text_decoding.h"
#include "cli/utf8_check.h"
#include "counting/diagnostic_lines.h"
#include "counting/segmenter.h"
#include "counting/word_counts.h"

namespace {

constexpr std::string_view kUsage =
    "usage: cipin-cli [--top N] [--format lines|tsv|csv|json] [--stopwords FILE] [-j N]\n"
    "                 [--encoding NAME] [FILE...]\n"
    "       cipin-cli --tokens [--encoding NAME] [FILE...]\n"
    "\n"
    "Counts the words of each FILE as one press of cipin's count button: after each file it\n"
    "prints the most frequent words of all files so far with their counts.\n"
    "\n"
    "  --top N          how many words to print (default 10; 0 prints every word)\n"
    "  --format F       lines: the ranking, its words and its counts on three lines (default);\n"
    "                   tsv: word<TAB>count a line; csv: word,count a line, for spreadsheets;\n"
    "                   json: an array of {\"word\": ..., \"count\": ...}\n"
    "  --stopwords FILE leave out the words of FILE (UTF-8, one a line, # starts a comment)\n"
    "  -j N             count on N threads (default: one for each core); the counts are the\n"
    "                   same whatever N\n"
    "  --tokens         print every token of each FILE on its own line, as a JSON string\n"
    "  --encoding NAME  the files' encoding (GB18030, GBK, Big5, UTF-16, ...; default UTF-8)\n"
    "  --help           show this help\n"
    "  --version        show the version\n"
    "\n"
    "With no FILE, or when FILE is -, read standard input.\n";

constexpr std::string_view kVersion = "cipin-cli " CIPIN_VERSION "\n";

void write_out(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
}

// Writes `text` and flushes; false when standard output did not take it.
bool write_checked(std::string_view text) {
  write_out(text);
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

void complain(std::string_view name, std::string_view what) {
  std::string line = "cipin-cli: ";
  line.append(name).append(": ").append(what).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string display_name(const std::string& path) { return path == "-" ? "standard input" : path; }

// An open input: a file, or standard input for "-".
class input {
 public:
  explicit input(const std::string& path)
      : path_(path), file_(path == "-" ? stdin : std::fopen(path.c_str(), "rb")) {
    if (!file_) complain(path, std::strerror(errno));
  }
  ~input() {
    if (file_ && file_ != stdin) std::fclose(file_);
  }
  input(const input&) = delete;
  input& operator=(const input&) = delete;
  bool is_open() const { return file_ != nullptr; }
  // Appends up to `n` bytes to `out`, fewer only at the end of the input; false (reported) on a
  // read error. At the end of the input it appends nothing.
  bool read_into(std::string& out, std::size_t n) {
    // The room is reserved at once but filled a step at a time: resize() writes zeros over all it
    // adds, and zeroing a whole chunk for every small file was half the time of counting a
    // folder of them.
    constexpr std::size_t kStep = std::size_t{64} << 10;
    out.reserve(out.size() + n);
    for (std::size_t left = n; left > 0;) {
      const std::size_t old = out.size();
      const std::size_t want = std::min(left, kStep);
      out.resize(old + want);
      const std::size_t got = std::fread(out.data() + old, 1, want, file_);
      out.resize(old + got);
      if (std::ferror(file_)) {
        complain(display_name(path_), std::strerror(errno));
        return false;
      }
      if (got < want) break;  // the end of the input
      left -= got;
    }
    return true;
  }

 private:
  std::string path_;
  std::FILE* file_;
};

// The whole content of the file, or nullopt with the reason already reported.
std::optional<std::string> read_input(const std::string& path) {
  input in(path);
  if (!in.is_open()) return std::nullopt;
  std::string content;
  for (std::size_t before = 1; before != content.size();) {
    before = content.size();
    if (!in.read_into(content, 1 << 20)) return std::nullopt;
  }
  return content;
}

// The report of bytes that do not decode from `encoding` at `offset`.
std::string invalid_in(const std::string& encoding, std::size_t offset) {
  return "invalid " + encoding + " at byte " + std::to_string(offset);
}

// The report of bytes that are not UTF-8 at `offset`, with a hint when `sample` (bytes read
// from the same input) is clearly in another encoding.
std::string invalid_utf8(std::size_t offset, std::string_view sample) {
  std::string what = invalid_in("UTF-8", offset);
  if (std::optional<std::string> other = cipin::likely_encoding(sample)) {
    what += " (it reads as " + *other + ": try --encoding " + *other + ")";
  }
  return what;
}

// The encoding that a byte-order mark at the start of `head` names, other than UTF-8's own (which
// needs nothing: the mark is a character of its own, never counted).
std::optional<std::string> encoding_of_mark(std::string_view head) {
  if (head.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return "UTF-32LE";
  if (head.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return "UTF-32BE";
  if (head.starts_with("\xFF\xFE")) return "UTF-16LE";
  if (head.starts_with("\xFE\xFF")) return "UTF-16BE";
  return std::nullopt;
}

// Counts `path` into `counts` a chunk (the counter's piece size) at a time, so memory holds a few
// chunks (plus the longest block), never the whole file: UTF-8 as read, or decoded from
// `encoding` when it is not UTF-8 (or when a byte-order mark names UTF-16 or UTF-32). Each chunk
// is cut after its last character that is never part of a block (last_cut), and the pieces are
// counted by `counter`. A bad byte is reported, at its offset, as soon as it is read; the caller
// drops the counts then. False when the input could not be counted (reported).
bool count_input(const std::string& path, const std::string& encoding, bool utf8,
                 cipin::parallel_counts& counter, cipin::word_counts& counts) {
  const std::size_t chunk = counter.piece_size();
  input in(path);
  if (!in.is_open()) return false;
  std::optional<cipin::stream_decoder> decoder;
  std::string from = encoding;
  std::string raw;         // bytes read, before decoding
  std::string buffer;      // UTF-8 not counted yet
  std::size_t passed = 0;  // bytes of UTF-8 input before buffer[0]
  // The head of `buffer` already checked to be UTF-8 and looked through for a place to cut: the
  // whole characters left after the last cut. Each byte is checked as soon as it is read, not
  // when a cut is found (bytes that are never part of a block, a file of nothing but 0xFF, would
  // otherwise be held to the end of the file before the first is reported), and a block longer
  // than a chunk is looked through once, not once for every chunk read into it. A character read
  // only in part is left for the next round.
  std::size_t done = 0;
  for (bool at_end = false, first = true; !at_end; first = false) {
    // UTF-8 is read straight after what is left of the chunk before; only the first chunk, which
    // may carry a byte-order mark, and text to decode go through `raw`.
    std::string& into = first || decoder ? raw : buffer;
    const std::size_t before = into.size();
    if (!in.read_into(into, chunk)) return false;
    at_end = into.size() - before < chunk;
    if (first && utf8) {
      if (std::optional<std::string> marked = encoding_of_mark(raw)) from = *marked;
    }
    if (first && (!utf8 || from != encoding)) decoder.emplace(from);
    if (decoder) {
      const std::size_t bad = decoder->decode(raw, at_end, buffer);
      raw.clear();
      if (bad != cipin::decoded_text::kNoError) {
        complain(display_name(path), invalid_in(from, bad));
        return false;
      }
    } else if (first) {
      buffer.swap(raw);
    }
    // The decoder writes whole characters only.
    const std::size_t whole = decoder || at_end ? buffer.size() : cipin::whole_characters(buffer);
    if (!decoder) {
      if (std::optional<std::size_t> bad =
              cipin::find_invalid_utf8(std::string_view(buffer.data() + done, whole - done))) {
        complain(display_name(path), invalid_utf8(passed + done + *bad, buffer));
        return false;
      }
    }
    const std::size_t cut = at_end ? buffer.size() : cipin::last_cut(buffer, done);
    done = whole - cut;  // a cut follows a whole character
    if (cut > 0) {
      std::string rest = buffer.substr(cut);
      buffer.resize(cut);
      counter.add(buffer, counts);  // hands back the memory of an earlier piece
      buffer.append(rest);
      passed += cut;
    }
  }
  counter.flush(counts);
  return true;
}

// The words of a stop-word file: UTF-8, one word a line; blank lines and lines that start with #
// are skipped, and spaces, tabs and CR around a word are not part of it. nullopt (reported)
// when the file cannot be read or is not UTF-8.
std::optional<std::unordered_set<std::string>> read_stop_words(const std::string& path) {
  std::optional<std::string> text = read_input(path);
  if (!text) return std::nullopt;
  if (std::optional<std::size_t> bad = cipin::find_invalid_utf8(*text)) {
    complain(display_name(path), invalid_in("UTF-8", *bad));
    return std::nullopt;
  }
  std::unordered_set<std::string> words;
  std::string_view rest = *text;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') continue;
    line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    words.emplace(line);
  }
  return words;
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

int usage_error(std::string_view message) {
  std::string text = "cipin-cli: ";
  text.append(message).append("\n").append(kUsage);
  std::fwrite(text.data(), 1, text.size(), stderr);
  return 2;
}

int output_failed() {
  std::perror("cipin-cli: standard output");
  return 1;
}

// The value of option `name` at argv[i]: "--name VALUE" (i moves on) or "--name=VALUE".
std::optional<std::string_view> option_value(std::string_view name, int argc, char** argv, int& i) {
  const std::string_view arg = argv[i];
  if (arg == name) {
    if (i + 1 == argc) return std::nullopt;
    return std::string_view(argv[++i]);
  }
  return arg.substr(name.size() + 1);
}

bool is_option(std::string_view arg, std::string_view name) {
  return arg == name ||
         (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
}

}  // namespace

int main(int argc, char** argv) {
  bool tokens = false;
  std::string encoding = "UTF-8";
  std::size_t top = 10;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::unordered_set<std::string> stop_words;
  cipin::ranking_format format = cipin::ranking_format::lines;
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
    } else if (is_option(arg, "--encoding")) {
      std::optional<std::string_view> value = option_value("--encoding", argc, argv, i);
      if (!value) return usage_error("--encoding needs a NAME");
      encoding = *value;
      if (!cipin::is_known_encoding(encoding)) {
        return usage_error("unknown encoding " + encoding);
      }
    } else if (is_option(arg, "--top")) {
      std::optional<std::string_view> value = option_value("--top", argc, argv, i);
      if (!value) return usage_error("--top needs a number");
      const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), top);
      if (error != std::errc() || end != value->data() + value->size()) {
        return usage_error("--top needs a number, not " + std::string(*value));
      }
    } else if (arg.starts_with("-j")) {
      std::string_view value = arg.substr(2);
      if (value.empty()) {
        if (i + 1 == argc) return usage_error("-j needs a number of threads");
        value = argv[++i];
      }
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), threads);
      if (error != std::errc() || end != value.data() + value.size() || threads == 0 ||
          threads > 1024) {
        return usage_error("-j needs a number of threads from 1 to 1024, not " +
                           std::string(value));
      }
    } else if (is_option(arg, "--stopwords")) {
      std::optional<std::string_view> value = option_value("--stopwords", argc, argv, i);
      if (!value) return usage_error("--stopwords needs a FILE");
      std::optional<std::unordered_set<std::string>> read = read_stop_words(std::string(*value));
      if (!read) return 2;
      stop_words.merge(*read);
    } else if (is_option(arg, "--format")) {
      std::optional<std::string_view> value = option_value("--format", argc, argv, i);
      std::optional<cipin::ranking_format> parsed =
          value ? cipin::parse_ranking_format(*value) : std::nullopt;
      if (!parsed) return usage_error("--format needs lines, tsv, csv or json");
      format = *parsed;
    } else if (arg == "--help") {
      return write_checked(kUsage) ? 0 : output_failed();
    } else if (arg == "--version") {
      return write_checked(kVersion) ? 0 : output_failed();
    } else {
      return usage_error("unknown option " + std::string(arg));
    }
  }
  if (files.empty()) files.emplace_back("-");

  const bool utf8 = ucnv_compareNames(encoding.c_str(), "UTF-8") == 0;
  int status = 0;
  cipin::segmenter seg;
  cipin::word_counts total;
  cipin::word_counts file_counts;
  cipin::parallel_counts counter(threads);
  bool first = true;
  for (const std::string& file : files) {
    try {
      if (tokens) {
        std::optional<std::string> bytes = read_input(file);
        if (!bytes) {
          status = 1;
          continue;
        }
        const std::optional<std::string> marked =
            utf8 ? encoding_of_mark(*bytes) : std::optional<std::string>();
        if (utf8 && !marked) {
          if (std::optional<std::size_t> bad = cipin::find_invalid_utf8(*bytes)) {
            complain(display_name(file), invalid_utf8(*bad, *bytes));
            status = 1;
            continue;
          }
          print_tokens(seg, *bytes);
        } else {
          const std::string& from = marked ? *marked : encoding;
          cipin::decoded_text text = cipin::decode_to_utf8(std::move(*bytes), from);
          if (!text.ok()) {
            complain(display_name(file), invalid_in(from, text.bad_byte));
            status = 1;
            continue;
          }
          print_tokens(seg, text.utf8);
        }
        if (!write_checked({})) return output_failed();
        continue;
      }
      // A file counts whole or not at all: its words join the total only once it has all been
      // read well.
      file_counts.clear();
      if (!count_input(file, encoding, utf8, counter, file_counts)) {
        counter.discard();  // pieces read before the fault must not join the next file
        status = 1;
        continue;
      }
      total.merge(file_counts);
      if (!write_checked(cipin::format_ranking(total.rank(top, stop_words), format, first))) {
        return output_failed();
      }
      first = false;
    } catch (const std::bad_alloc&) {
      std::string line = "cipin-cli: out of memory while counting " + display_name(file) + "\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
      return 1;
    }
  }
  return status;
}
