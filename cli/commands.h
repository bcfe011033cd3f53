// commands: what cipin-cli does with its files once the command line has been read: count them
// as presses, or write their tokens.
//
//   cipin::parsed_command_line line = cipin::parse_command_line(args, cores);
//   cipin::word_set stop;  // add_stop_words
//   int status = cipin::run_count(line.options, stop, stdout, stderr);
//
// Reports go to `err` as one line each, "cipin-cli: NAME: what", NAME a path or "standard input".
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/options.h"
#include "count/merge_table.h"
#include "segment/user_words.h"
#include "text_io/idf_file.h"
#include "text_io/stop_words.h"

namespace cipin {

// display_name: how reports name `path` ("-" is "standard input").
std::string display_name(const std::string& path);

// run_count: counts each file of `options` as one press and writes, after each, the ranking of all
// files counted so far (options.top words in options.format), each group of `merge` counted as
// one word (merge_table.h), leaving out `stop_words` after merging, the text cut with `user`'s
// words beside the dictionary's when given. A file
// counts whole or not at all: one that cannot be opened, read or decoded is reported and adds
// nothing, and the next file goes on. Returns the exit status: 0, or 1 when a file was bad,
// memory ran out (the run ends there, one line), or standard output failed (the run ends).
// With options.keywords, the ranking is of keywords (keywords.h) instead, each file adding to
// what the ranking is taken over: TF-IDF with `idf` when given, else the built-in table; stop
// words are compared in lower case and join the reference's own. TextRank's pairs never span
// two files. With `pictured`, the ranking of all files is also put there as picture words, as
// long as picture_ranking_size(options) asks.
int run_count(const cli_options& options, const word_set& stop_words, const merge_table& merge,
              const user_words* user, const idf_table* idf, std::FILE* out, std::FILE* err,
              std::vector<picture_word>* pictured = nullptr);

// run_tokens: writes every token of each file of `options`, one JSON string a line, a chunk at a
// time, so a file of any size needs little memory (its longest block aside). A bad file is
// reported where its fault lies, after the tokens before it, and the next goes on. Exit status
// as run_count's.
int run_tokens(const cli_options& options, const user_words* user, std::FILE* out, std::FILE* err);

}  // namespace cipin
