// main_dictionary: a dictionary of the user's own in place of the built-in one. Its file (the
// reference segmenter's format, "word frequency [tag]" a line) is compiled into a model like the
// built-in one, with the built-in HMM, tagging and keyword tables, and the compiled model is kept
// in a cache folder, so that later runs start about as fast as with the built-in dictionary.
//
//   cipin::main_dictionary_load got = cipin::load_main_dictionary("domain.txt");
//   if (!got.error.empty()) complain(got.error);
//   cipin::segmenter seg(got.dictionary->words());
//
// The cache: a file a dictionary, named by a 128-bit fingerprint of the dictionary's bytes, of
// the compiler's version and of the built-in model it borrows from, and holding that fingerprint
// again, the dictionary's size and a fingerprint of the model. A kept file is used only when all
// of them match and its model passes model::verify (its keyword table, the built-in one's,
// compared byte for byte), so a damaged file, one of another dictionary, version or program, or
// one made to pass for this one, is compiled again and replaced, never trusted. It is written
// beside its final name and renamed into place; when the folder cannot be made or written, the run
// goes on with the model compiled in memory. Threads: load_main_dictionary may be called from any
// thread; a loaded dictionary is read-only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/model.h"
#include "tools/model_compiler/model_builder.h"

namespace cipin {

class main_dictionary {
 public:
  main_dictionary() = default;
  ~main_dictionary();
  main_dictionary(const main_dictionary&) = delete;
  main_dictionary& operator=(const main_dictionary&) = delete;

  // words: the model of the dictionary, valid as long as this object lives.
  const model& words() const { return *model_; }
  // from_cache: whether the model was read from the cache folder rather than compiled.
  bool from_cache() const { return mapped_ != nullptr; }

 private:
  friend struct main_dictionary_loader;
  model_bytes bytes_;       // a model compiled here
  void* mapped_ = nullptr;  // or a kept one, mapped from its file
  std::size_t mapped_size_ = 0;
  std::optional<model> model_;
};

// Where compiled dictionaries are kept.
struct dictionary_cache {
  // folder: "" for none (nothing is kept or looked for).
  std::string folder;
  // file: the file's name in the folder, "" for one named by the fingerprint.
  std::string file;
};

// default_dictionary_cache: $XDG_CACHE_HOME/cipin when XDG_CACHE_HOME is an absolute path, else
// $HOME/.cache/cipin; no folder when neither is set.
dictionary_cache default_dictionary_cache();

struct main_dictionary_load {
  std::shared_ptr<const main_dictionary> dictionary;  // null on error
  // "" or one line: "PATH: REASON" when the file cannot be read, "PATH:LINE: what is wrong"
  // (dictionary_reader.h) when it is no dictionary.
  std::string error;
};

// load_main_dictionary: the dictionary in the file at `path` (named `name` in errors), from
// `cache` when it holds it, else compiled and kept there. Throws std::bad_alloc.
// Cost: a kept model costs mapping the dictionary and the model (about 19 MB for one the size
// of the built-in), a fingerprint of each and the model's check; compiling the built-in
// dictionary's 349,046 lines takes about 0.2 s. fingerprint_of: the 128-bit fingerprint kept files
// are keyed and checked with (for tests that forge one). O(size of bytes), about 10 GB/s.
std::pair<std::uint64_t, std::uint64_t> fingerprint_of(std::string_view bytes);

main_dictionary_load load_main_dictionary(
    const std::string& path, const std::string& name,
    const dictionary_cache& cache = default_dictionary_cache());

}  // namespace cipin
