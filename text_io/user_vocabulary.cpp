#include "text_io/user_vocabulary.h"

#include <functional>

#include "text_io/kept_phrase_file.h"
#include "text_io/merge_file.h"
#include "text_io/stop_words.h"
#include "text_io/text_input.h"
#include "text_io/user_dictionary.h"

namespace cipin {

struct vocabulary_loader {
  // Reads each of `paths` with `add`, which returns "" or a report naming the file; the first
  // report, or "".
  static std::string read_each(
      const std::vector<std::string>& paths,
      const std::function<std::string(file_source&, const std::string&)>& add) {
    for (const std::string& path : paths) {
      file_source file(path);
      if (!file.error().empty()) return path + ": " + file.error();
      if (std::string fault = add(file, path); !fault.empty()) return fault;
    }
    return {};
  }

  static vocabulary_load load(const vocabulary_files& files, const dictionary_cache& cache) {
    vocabulary_load got;
    auto v = std::make_unique<user_vocabulary>();
    v->files_ = files;
    if (!files.main_dictionary.empty()) {
      main_dictionary_load main =
          load_main_dictionary(files.main_dictionary, files.main_dictionary, cache);
      if (!main.error.empty()) {
        got.error = main.error;
        return got;
      }
      v->main_ = std::move(main.dictionary);
    }
    const model& dictionary = v->main_ ? v->main_->words() : model::builtin();
    // Null when every text is cut as it stands.
    const script_converter* converter = cut_choice(files.text_script).rules_converter();
    if (!files.dictionaries.empty()) {
      v->user_ = std::make_unique<user_words>(dictionary);
      converted_words also;
      if (converter) {
        v->converted_user_ = std::make_unique<user_words>(dictionary);
        also = {converter, v->converted_user_.get()};
      }
      got.error = read_each(files.dictionaries, [&](file_source& file, const std::string& name) {
        return add_dictionary_file(file, name, *v->user_, got.warnings, also);
      });
      if (!got.error.empty()) return got;
    }
    got.error = read_each(files.kept_phrases, [&](file_source& file, const std::string& name) {
      return add_kept_phrase_file(file, name, v->kept_, converter, &v->converted_kept_);
    });
    if (!got.error.empty()) return got;
    got.error = read_each(files.stop_words, [&](file_source& file, const std::string& name) {
      const std::string fault = add_stop_words(file, v->stop_words_);
      return fault.empty() ? fault : name + ": " + fault;
    });
    if (!got.error.empty()) return got;
    got.error = read_each(files.merge_tables, [&](file_source& file, const std::string& name) {
      return add_merge_file(file, name, v->merge_);
    });
    if (!got.error.empty()) return got;
    if (converter) {
      got.error = v->merge_.conflict_by(*converter);
      if (!got.error.empty()) return got;
    }
    const user_words* user = v->user_ && !v->user_->empty() ? v->user_.get() : nullptr;
    const user_words* converted_user =
        v->converted_user_ && !v->converted_user_->empty() ? v->converted_user_.get() : nullptr;
    v->choice_ = cut_choice(files.text_script, user, converted_user, &dictionary)
                     .with_kept(&v->kept_, &v->converted_kept_);
    got.vocabulary = std::move(v);
    return got;
  }
};

vocabulary_load load_vocabulary(const vocabulary_files& files, const dictionary_cache& cache) {
  return vocabulary_loader::load(files, cache);
}

}  // namespace cipin
