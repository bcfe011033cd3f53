/*
 * Fills a user_vocabulary step by step: the main dictionary first, because the user's words are
 * built on it, then the other files, and last the cut_choice that points at the filled parts.
 * Errors and warnings gather in the loader's `got`, and the vocabulary is moved there only when no
 * step has failed, so a caller gets a whole one or null. Running out of memory is caught beside
 * the file being read, where its name is known, and otherwise in load_vocabulary.
 */
#include "text_io/user_vocabulary.h"

#include <functional>
#include <new>
#include <string_view>

#include "count/text_tally.h"
#include "text_io/kept_phrase_file.h"
#include "text_io/merge_file.h"
#include "text_io/stop_words.h"
#include "text_io/text_input.h"
#include "text_io/user_dictionary.h"

namespace cipin {

struct vocabulary_loader {
  // A reference to the caller's function, so the loader must not outlive the call that made it.
  const std::function<std::string(const std::string&)>& name_of;
  vocabulary_load got;

  std::string name(const std::string& path) const { return name_of ? name_of(path) : path; }

  // Reads each of `paths` with `add`, which returns "" or a report naming the file; false at the
  // first report (got.error) or when memory runs out (got.out_of_memory: `what` and the name).
  bool read_each(const std::vector<std::string>& paths, std::string_view what,
                 const std::function<std::string(file_source&, const std::string&)>& add) {
    for (const std::string& path : paths) {
      const std::string named = name(path);
      try {
        file_source file(path);
        // `add` is not called on a file that failed to open. Its reports already name the file, so
        // only the opening error gets the name here.
        got.error = file.error().empty() ? add(file, named) : named + ": " + file.error();
      } catch (const std::bad_alloc&) {
        got.out_of_memory = std::string(what) + named;
        return false;
      }
      if (!got.error.empty()) return false;
    }
    return true;
  }

  // Each early return leaves got.vocabulary null, with got.error or got.out_of_memory saying why,
  // and `v` is destroyed with all it had read.
  void load(const vocabulary_files& files, const dictionary_cache& cache) {
    auto v = std::make_unique<user_vocabulary>();
    v->files_ = files;
    if (!files.main_dictionary.empty()) {
      main_dictionary_load main;
      try {
        main = load_main_dictionary(files.main_dictionary, name(files.main_dictionary), cache);
      } catch (const std::bad_alloc&) {
        got.out_of_memory = "the main dictionary " + name(files.main_dictionary);
        return;
      }
      if (!main.error.empty()) {
        got.error = main.error;
        return;
      }
      v->main_ = std::move(main.dictionary);
    }
    // This may refer into v->main_, which must then live as long as the user words and the choice
    // made with it. Members are destroyed in reverse order, so main_ has to stay declared before
    // them.
    const model& dictionary = v->main_ ? v->main_->words() : model::builtin();
    // Null when every text is cut as it stands.
    const script_converter* converter = cut_choice(files.text_script).rules_converter();
    if (!files.dictionaries.empty()) {
      converted_words also;
      v->user_ = std::make_unique<user_words>(dictionary);
      if (converter) {
        v->converted_user_ = std::make_unique<user_words>(dictionary);
        also = {converter, v->converted_user_.get()};
      }
      if (!read_each(files.dictionaries, "the dictionary ",
                     [&](file_source& file, const std::string& named) {
                       return add_dictionary_file(file, named, *v->user_, got.warnings, also);
                     })) {
        return;
      }
    }
    // The || stops at the first list that fails. Were a later read_each to run, it would assign
    // got.error anew and lose the report.
    if (!read_each(files.kept_phrases, "the phrases to keep whole of ",
                   [&](file_source& file, const std::string& named) {
                     return add_kept_phrase_file(file, named, v->kept_, converter,
                                                 &v->converted_kept_);
                   }) ||
        !read_each(files.stop_words, "the stop words of ",
                   [&](file_source& file, const std::string& named) {
                     // add_stop_words is not given the name, so it is put in front of the fault
                     // here.
                     const std::string fault = add_stop_words(file, v->stop_words_);
                     return fault.empty() ? fault : named + ": " + fault;
                   }) ||
        !read_each(files.merge_tables, "the merge table ",
                   [&](file_source& file, const std::string& named) {
                     return add_merge_file(file, named, v->merge_);
                   })) {
      return;
    }
    // Dictionaries that add no entry, such as blank files, leave the set empty, and the choice is
    // then made as if none were given.
    const user_words* user = v->user_ && !v->user_->empty() ? v->user_.get() : nullptr;
    const user_words* converted_user =
        v->converted_user_ && !v->converted_user_->empty() ? v->converted_user_.get() : nullptr;
    // The choice keeps to parts inside `*v`. Moving the unique_ptr below does not move the object,
    // so their addresses hold.
    v->choice_ = cut_choice(files.text_script, user, converted_user, &dictionary)
                     .with_kept(&v->kept_, &v->converted_kept_);
    // Needs both the filled merge table and the finished choice, so it comes last.
    got.error = merge_conflict(v->merge_, v->choice_);
    if (got.error.empty()) got.vocabulary = std::move(v);
  }
};

vocabulary_load load_vocabulary(const vocabulary_files& files, const dictionary_cache& cache,
                                const std::function<std::string(const std::string&)>& name_of) {
  vocabulary_loader loader{name_of, {}};
  try {
    loader.load(files, cache);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside any one file's reading.
    loader.got = {};
    // Set on a fresh result, so warnings gathered before this are dropped.
    loader.got.out_of_memory = "the user's files";
  }
  // A member is not moved by a plain return, and the unique_ptr inside rules out a copy.
  return std::move(loader.got);
}

}  // namespace cipin
