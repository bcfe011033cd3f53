// options: cipin-cli's command line, read into values; nothing is opened or checked on disk here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/association.h"
#include "formats/ranking_formats.h"
#include "pictures/pictures.h"
#include "segment/count_rule.h"
#include "segment/script.h"

namespace cipin {

// count: the ranking after each file (with keywords, or per file with by_file); tokens, tagged:
// every token; the rest, corpus analysis of all the files together.
enum class cli_mode { count, tokens, tagged, kwic, collocates, ngrams, keyness, new_words };
enum class kwic_sort { position, left, right };
enum class keyword_method { none, tfidf, textrank };

struct cli_options {
  cli_mode mode = cli_mode::count;
  std::string encoding = "UTF-8";
  script text_script = script::automatic;  // how each file's Chinese is cut (--script)
  std::size_t top = 10;                    // 0: every word; 20 by default with keywords
  count_rule rule;  // --min-length, --pos (with --tagged, which tags it writes)
  keyword_method keywords = keyword_method::none;
  std::string idf_file;  // "" for the built-in table
  unsigned threads = 1;  // 1..1024
  ranking_format format = ranking_format::lines;
  std::vector<std::string> stop_word_files;   // in the order given
  std::vector<std::string> merge_files;       // in the order given
  std::vector<std::string> dictionary_files;  // in the order given
  std::string main_dictionary_file;           // "" for the built-in dictionary
  std::vector<std::string> keep_whole_files;  // phrases kept whole, in the order given
  std::vector<std::string> files;             // "-" is standard input; never empty
  // The pictures of the last ranking (all files): "" when not asked for.
  std::string cloud_path;
  std::string chart_path;
  cloud_options cloud;
  chart_options chart;  // its bars: --top when given and not 0, else 20
  // Corpus analysis.
  bool by_file = false;      // count: one table of all files, a column per file
  bool per_million = false;  // count: each word's count per million counted words too
  std::string node;          // kwic, collocates: the word looked at
  std::size_t context = 20;  // kwic: code points each side
  kwic_sort sort = kwic_sort::position;
  std::size_t span_left = 5, span_right = 5;  // collocates: tokens each side
  association measure = association::ll;
  std::uint64_t min_count = 1;  // collocates 2, ngrams 2, keyness 3, new words 5 unless given
  unsigned gram = 2;            // ngrams: tokens a gram, 2..6
  std::vector<std::string> reference_files;  // keyness: in the order given
  bool builtin_reference = false;            // keyness: the dictionary's own frequencies
  unsigned max_length = 6;                   // new words: the longest, in characters, 2..8
  bool dictionary_format = false;            // new words: --format dict, lines --dict reads
};

// picture_ranking_size: how many words of the last ranking the pictures asked for need (0 for
// none).
std::size_t picture_ranking_size(const cli_options& options);

// What the command line asks for: options to run with, or an end at once with `status` after
// writing `out` (help, version) and `err` (a usage error: "cipin-cli: REASON" and kTryHelp).
struct parsed_command_line {
  cli_options options;
  bool run = true;
  int status = 0;
  std::string out;
  std::string err;
};

// kUsage: the help text; kTryHelp: the line after a usage error's reason; version_text: the
// version lines, with where the dictionary data and the conversion tables came from.
extern const std::string_view kUsage;
extern const std::string_view kTryHelp;
std::string version_text();

// usage_error_text: what a usage error writes: "cipin-cli: REASON" and kTryHelp.
std::string usage_error_text(std::string_view reason);

// parse_command_line: reads `args` (argv without the program's name). Options take their value
// as "--name VALUE" or "--name=VALUE" (-j as "-j N" or "-jN"); "--" ends the options and "-" is
// a file. `default_threads` is -j's value when none is given; --top is 20 with --keywords unless
// given. A usage error (status 2): an unknown option, encoding, script or keyword method, a
// value missing or out of range, a --pos tag that no token can have (tags are letters a to z, a
// * after them for every tag they begin; blanks around the commas are allowed), an option that
// the chosen mode would ignore (--tokens takes only --encoding, --script and --dict, --tagged
// those and --pos; each analysis takes those, -j, --format and its own), two modes at once, --idf
// without --keywords tfidf, --merge with --keywords, a picture not named .png or .svg, or a
// picture's option without the picture (--size and --font need --cloud or
// --chart; --max-words, --seed and --mask need --cloud). Throws std::bad_alloc.
parsed_command_line parse_command_line(const std::vector<std::string_view>& args,
                                       unsigned default_threads);

}  // namespace cipin
