// commands: what cipin-cli does with its files once the command line has been read: count them
// as presses (words or keywords), write their tokens, or analyse them as a corpus (concordance,
// collocates, n-grams, keyness, the spread over files).
//
//   cipin::parsed_command_line line = cipin::parse_command_line(args, cores);
//   cipin::word_set stop;  // add_stop_words
//   cipin::count_inputs inputs;
//   inputs.stop_words = &stop;
//   int status = cipin::run_count(line.options, inputs, stdout, stderr);
//
// Reports go to `err` as one line each, "cipin-cli: NAME: what", NAME a path or "standard input".
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "count/merge_table.h"
#include "segment/text_cut.h"
#include "segment/user_words.h"
#include "text_io/idf_file.h"
#include "text_io/stop_words.h"

namespace cipin {

// display_name: how reports name `path` ("-" is "standard input").
std::string display_name(const std::string& path);

// What counting takes besides its options, each read from the files the options name; null:
// none. Each must outlive the run.
struct count_inputs {
  const word_set* stop_words = nullptr;  // left out after merging
  const merge_table* merge = nullptr;    // each group counted as one word (merge_table.h)
  // How each file is cut: options.text_script, with the user's words as written and as
  // converted (text_cut.h).
  cut_choice choice;
  const idf_table* idf = nullptr;  // TF-IDF's table instead of the built-in one
};

// run_count: counts each file of `options` as one press and writes, after each, the ranking of all
// files counted so far (options.top words in options.format), each group of `inputs.merge`
// counted as one word, leaving out `inputs.stop_words` after merging, the text cut with
// the user's words of `inputs.choice` beside the dictionary's when given. A file counts whole or
// not at all: one that cannot be opened, read or decoded is reported and adds nothing, and the next
// file goes on. Returns the exit status: 0, or 1 when a file was bad, memory ran out (the run ends
// there, one line), or standard output failed (the run ends). With options.keywords, the ranking is
// of keywords (keywords.h) instead, each file adding to what the ranking is taken over: TF-IDF with
// `inputs.idf` when given, else the built-in table; stop words are compared in lower case and join
// the reference's own. TextRank's pairs never span two files. With `pictured`, the ranking of all
// files is also put there as picture words, as long as picture_ranking_size(options) asks, when the
// run went to its end; after a run cut short it stays empty. Throws std::bad_alloc when memory runs
// out before the first file.
int run_count(const cli_options& options, const count_inputs& inputs, std::FILE* out,
              std::FILE* err, std::optional<std::vector<picture_word>>* pictured = nullptr);

// run_tokens: writes every token of each file of `options`, one JSON string a line, a chunk at a
// time, so a file of any size needs little memory (its longest block aside). A bad file is
// reported where its fault lies, after the tokens before it, and the next goes on. Exit status
// as run_count's; throws std::bad_alloc when memory runs out before the first file.
int run_tokens(const cli_options& options, const count_inputs& inputs, std::FILE* out,
               std::FILE* err);

// run_corpus: --kwic, --collocates or --ngrams over the files of `options`, cut a piece at a
// time on options.threads threads, with `inputs.user`'s words. Concordance lines are written as
// they are found (sorted ones at the end); collocates once, after the last file; n-grams after
// each file, as run_count writes its rankings. A bad file is reported: the concordance lines
// before its fault stand, as run_tokens's tokens do; it adds nothing to collocates or n-grams.
// Exit status as run_count's.
int run_corpus(const cli_options& options, const count_inputs& inputs, std::FILE* out,
               std::FILE* err);

// run_keyness: counts the files of `options` as run_count does, then the reference
// (options.reference_files the same way, or the dictionary's own frequencies), and writes the
// keyness table (keyness.h) once. Once any file was cut converted, a word's count in the
// reference is that of its conversion. Exit status as run_count's; nothing is written when a
// run is cut short.
int run_keyness(const cli_options& options, const count_inputs& inputs, std::FILE* out,
                std::FILE* err);

// run_by_file: counts the files of `options` as run_count does and writes, after the last, the
// table of the top words with a column per file (file_spread.h); a bad file's column is 0.
int run_by_file(const cli_options& options, const count_inputs& inputs, std::FILE* out,
                std::FILE* err);

// run_new_words: --new-words over the files of `options`, cut a piece at a time on
// options.threads threads as `inputs.choice` says, all files one corpus (new_words.h): the
// strings the dictionary in use (with the user's words) lacks, judged by their conversion too
// when files may be cut converted, leaving out those that begin or end with one of
// `inputs.stop_words`; written once, after the last file, as a table, or as dictionary lines
// with the frequency that cuts each word whole (options.dictionary_format). A bad file is
// reported and adds nothing. Exit status as run_count's.
int run_new_words(const cli_options& options, const count_inputs& inputs, std::FILE* out,
                  std::FILE* err);

}  // namespace cipin
