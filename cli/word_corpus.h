// word_corpus: files counted into one total as cipin-cli counts words, with the stop words and
// merge groups that hold for the total: once one of its files was cut converted, they hold by
// conversion (converted_rules.h).
//
// Threads: one object, one thread at a time (its counter's threads aside).
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "analysis/file_spread.h"
#include "cli/command_support.h"
#include "count/converted_rules.h"
#include "count/merge_table.h"
#include "count/parallel_pieces.h"
#include "count/word_counts.h"

namespace cipin {

class word_corpus {
 public:
  // `options` and `inputs` must outlive the corpus. With `note_files`, count's `joined` gets
  // each file's words (merge_noting); else nothing. Throws std::bad_alloc.
  word_corpus(const cli_options& options, const count_inputs& inputs, bool note_files = false);

  // count: counts each of `files` into the total, a file at a time; after a file read well
  // joined it, `joined(index, words)` is called with its place in `files` and its words (see
  // note_files), then
  // `table(first)` gives what to write. As count_each_file.
  template <class Joined, class Table>
  counted_files count(const std::vector<std::string>& files, Joined joined, Table table,
                      std::FILE* out, std::FILE* err);

  const word_counts& total() const { return total_; }
  // The rules the total's words are ranked by.
  const word_set& left_out() const { return rules_ ? rules_->left_out() : stop_words_; }
  const merge_table& groups() const { return rules_ ? rules_->merge() : merge_; }
  // converted: whether a file was cut converted; convert: a word as the rules see it then.
  bool converted() const { return rules_.has_value(); }
  std::string convert(std::string_view word) const {
    return rules_ ? rules_->convert(word) : std::string(word);
  }
  const std::optional<converted_rules>& rules() const { return rules_; }

 private:
  const cli_options& options_;
  const count_inputs& inputs_;
  const word_set& stop_words_;
  const merge_table& merge_;
  bool note_files_;
  word_counts total_;
  word_counts file_counts_;
  parallel_counts counter_;
  std::optional<converted_rules> rules_;
};

template <class Joined, class Table>
counted_files word_corpus::count(const std::vector<std::string>& files, Joined joined, Table table,
                                 std::FILE* out, std::FILE* err) {
  const auto prepare = [&](const std::string& path, std::string_view first_piece) {
    const file_cut cut = cut_of(options_, inputs_, first_piece, path, err);
    if (cut.converter && !rules_) rules_.emplace(*cut.converter, stop_words_, merge_);
    const auto set = [&](word_counts& counts) { counts.set_conversion(cut.converter, cut.user); };
    counter_.for_each_count(set);
    set(file_counts_);
  };
  return count_each_file(
      files, options_, counter_, file_counts_, prepare,
      [&](std::size_t index, word_counts& file) {
        if (note_files_) {
          joined(index, total_.merge_noting(file));
        } else {
          total_.merge(file);
          joined(index, file_words{});
        }
        if (rules_) rules_->update(total_);
      },
      table, out, err);
}

}  // namespace cipin
