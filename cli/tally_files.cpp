/*
 * Builds the empty total from copies of the run's rules, so the inputs stay usable for another
 * one. Only a conflict among the rules becomes a message and nullopt; other exceptions pass to the
 * caller.
 */
#include "cli/tally_files.h"

#include <stdexcept>

namespace cipin {

std::optional<text_tally> make_tally(const cli_options& options, const count_inputs& inputs,
                                     std::FILE* err) {
  tally_rules rules;
  rules.rule = options.rule;
  if (inputs.stop_words) rules.stop_words = *inputs.stop_words;
  if (inputs.merge) rules.merge = *inputs.merge;
  try {
    return text_tally(std::move(rules), inputs.choice);
  } catch (const std::invalid_argument& conflict) {
    const std::string line = std::string("cipin-cli: ") + conflict.what() + "\n";
    std::fwrite(line.data(), 1, line.size(), err);
    return std::nullopt;
  }
}

}  // namespace cipin
