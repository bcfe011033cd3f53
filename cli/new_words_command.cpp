// cipin-cli --new-words: the words the dictionary lacks, found in the files.
#include <optional>

#include "analysis/new_words.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "formats/analysis_formats.h"

namespace cipin {

int run_new_words(const cli_options& options, const count_inputs& inputs, std::FILE* out,
                  std::FILE* err) {
  const corpus_cut_options cut = new_word_counts::cut_options(&inputs.choice.dictionary());
  new_word_counts counts(options.max_length);
  // The total is given the address of counts, so counts has to be declared first and outlive it.
  // The cutters made for the threads get no such pointer; what they find comes in through the
  // total.
  corpus_cut total(cut, &counts);
  parallel_pieces<corpus_cut> cutter(
      options.threads, [&] { return corpus_cut(cut); }, kCorpusPiece);
  int status = 0;
  for (const std::string& path : options.files) {
    try {
      counts.start_file();
      const std::string fault =
          count_file(path, options, inputs.choice, cutter, total, cut_as<corpus_cut>, err).fault;
      // Closes what start_file opened, on the faulty path too; false marks the file as one whose
      // strings must not count.
      counts.end_file(fault.empty());
      if (!fault.empty()) {
        complain(err, display_name(path), fault);
        status = 1;
      }
    } catch (const std::bad_alloc&) {
      // Drops the pieces still held by the cutter before the run ends.
      cutter.discard();
      return out_of_memory(err, "reading", path);
    }
  }
  try {
    const new_word_judge judge = dictionary_judge(inputs.choice, inputs.stop_words);
    const std::vector<new_word> rows =
        rank_new_words(counts, judge, {.top = options.top, .min_count = options.min_count});
    std::string written;
    if (options.dictionary_format) {
      // The frequency that makes each word beat its cut, with every user word beside the
      // dictionary's, as --dict will read it.
      const user_words* user = inputs.choice.user();
      std::optional<user_words> own;
      // Without user words an empty set over the same dictionary stands in, built only then. It
      // lives in own, which must last as long as the reference.
      const user_words& words = user ? *user : own.emplace(inputs.choice.dictionary());
      std::vector<std::uint64_t> frequencies;
      // Pushed in the order of rows, because the formatter gets two lists that match by position.
      for (const new_word& row : rows) frequencies.push_back(words.suggested_frequency(row.word));
      written = format_dictionary_lines(rows, frequencies);
    } else {
      written = format_new_words(rows, options.format);
    }
    if (!write_checked(out, err, written)) return 1;
  } catch (const std::bad_alloc&) {
    std::fputs("cipin-cli: out of memory while ranking\n", err);
    return 1;
  }
  return status;
}

}  // namespace cipin
