// user_vocabulary: the user's own vocabulary for a count, read from the files that name it: a
// main dictionary in place of the built-in one, user dictionaries beside it, phrases kept whole,
// stop words and merge tables, with the script texts are read in. Each file is read as cipin-cli
// reads its option's file, and refused with the same report.
//
//   cipin::vocabulary_files files;
//   files.dictionaries = {"names.txt"};
//   files.stop_words = {"stop.txt"};
//   cipin::vocabulary_load got = cipin::load_vocabulary(files, {});
//   if (!got.error.empty()) ...                // "stop.txt: invalid UTF-8 at byte 6", ...
//   word_tally b(got.vocabulary->choice().dictionary(), got.vocabulary->choice());
//
// Threads: load_vocabulary from any thread; a vocabulary is read-only once loaded.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "count/merge_table.h"
#include "count/word_set.h"
#include "segment/kept_phrases.h"
#include "segment/script.h"
#include "segment/text_cut.h"
#include "segment/user_words.h"
#include "text_io/main_dictionary.h"

namespace cipin {

// The files of a vocabulary, each list in the order its files are read; "" or empty: none.
struct vocabulary_files {
  script text_script = script::automatic;
  std::string main_dictionary;
  std::vector<std::string> dictionaries;
  std::vector<std::string> kept_phrases;
  std::vector<std::string> stop_words;
  std::vector<std::string> merge_tables;
};

// A loaded vocabulary. Its parts point at one another, so it stays where it was made.
class user_vocabulary {
 public:
  user_vocabulary() = default;
  user_vocabulary(const user_vocabulary&) = delete;
  user_vocabulary& operator=(const user_vocabulary&) = delete;

  // choice: how texts are cut: the script, the dictionary, the user's words and phrases, as
  // written and, for texts cut converted, as converted.
  const cut_choice& choice() const { return choice_; }
  const word_set& stop_words() const { return stop_words_; }
  const merge_table& merge() const { return merge_; }
  const vocabulary_files& files() const { return files_; }

 private:
  friend struct vocabulary_loader;
  vocabulary_files files_;
  std::shared_ptr<const main_dictionary> main_;
  std::unique_ptr<user_words> user_, converted_user_;
  kept_phrases kept_, converted_kept_;
  word_set stop_words_;
  merge_table merge_;
  cut_choice choice_;
};

struct vocabulary_load {
  std::unique_ptr<user_vocabulary> vocabulary;  // null on error
  // "" or the first file's report, as cipin-cli words it after "cipin-cli: ": "PATH: REASON"
  // when a file cannot be read, "PATH:LINE: what is wrong" when it is not what its kind holds,
  // "PATH:LINE: WORD is also in the group of PATH:LINE (both are WORD converted)" when merge
  // groups would be one word in the script texts may be cut in.
  std::string error;
  // Entries read and kept that can never be cut out (add_dictionary_file).
  std::vector<std::string> warnings;
  // "" or, when memory ran out, what was being read: "the main dictionary NAME", "the
  // dictionary NAME", "the phrases to keep whole of NAME", "the stop words of NAME", "the merge
  // table NAME", or "the user's files" between them.
  std::string out_of_memory;
};

// load_vocabulary: reads the files of `files`, in the order of vocabulary_files' fields, the main
// dictionary through `cache` (main_dictionary.h; a cache with no folder compiles it in memory and
// keeps nothing); reports name each file as `name_of(path)` says (none: by its path). Cost: the
// files' reading; a main dictionary's compiling (about 0.2 s for one the size of the built-in).
vocabulary_load load_vocabulary(
    const vocabulary_files& files, const dictionary_cache& cache,
    const std::function<std::string(const std::string&)>& name_of = nullptr);

}  // namespace cipin
