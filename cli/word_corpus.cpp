/*
 * Sets up a corpus with an empty total, a per-file count and a threaded counter, all made with the
 * same user input and rule.
 */
#include "cli/word_corpus.h"

namespace cipin {
namespace {

// The corpus keeps references to its rules, so the empty defaults must outlive it.
const word_set kNoWords;
const merge_table kNoGroups;

}  // namespace

word_corpus::word_corpus(const cli_options& options, const count_inputs& inputs, bool note_files)
    : options_(options),
      inputs_(inputs),
      stop_words_(inputs.stop_words ? *inputs.stop_words : kNoWords),
      merge_(inputs.merge ? *inputs.merge : kNoGroups),
      note_files_(note_files),
      total_(model::builtin(), inputs.user, options.rule),
      file_counts_(model::builtin(), inputs.user, options.rule),
      counter_(options.threads, inputs.user, options.rule) {}

}  // namespace cipin
