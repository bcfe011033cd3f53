/*
 * Counts words into one word_counts and, from the first converted text on, keeps a converted_rules
 * beside it that stands in for the plain stop words and merge groups. Each path that adds words
 * ends by updating converted_ when it exists, because top is const and ranks with whatever
 * converted_ holds by then.
 */
#include "python/text_tally.h"

#include <utility>

namespace cipin {

text_tally::text_tally(tally_rules rules)
    : rules_(std::move(rules)), counts_(model::builtin(), nullptr, rules_.rule) {}

void text_tally::convert_rules() {
  if (!converted_) {
    converted_.emplace(*converter_chosen(rules_.text_script), rules_.stop_words, rules_.merge);
  }
}

void text_tally::add(std::string_view text) {
  const script s =
      rules_.text_script == script::automatic ? detect_script(text) : rules_.text_script;
  const script_converter* converter =
      s == script::simplified ? nullptr : converter_chosen(rules_.text_script);
  if (converter) convert_rules();
  counts_.set_conversion(converter, nullptr);
  counts_.add_words(text);
  if (converted_) converted_->update(counts_);
}

void text_tally::add_count(std::string_view word, std::uint64_t n, bool converted) {
  if (converted) convert_rules();
  counts_.add_count(word, n);
  if (converted_) converted_->update(counts_);
}

void text_tally::merge(const text_tally& later) {
  if (later.converted()) convert_rules();
  const auto c = later.counts();
  // Ids follow first occurrence, so words new to this tally are appended in the order `later` met
  // them.
  for (word_interner::id w = 0; w < c.size(); ++w) counts_.add_count(later.words().word(w), c[w]);
  if (converted_) converted_->update(counts_);
}

ranking text_tally::top(std::size_t n) const {
  const word_set& left_out = converted_ ? converted_->left_out() : rules_.stop_words;
  const merge_table& groups = converted_ ? converted_->merge() : rules_.merge;
  return rank_merged(counts_, n, groups, left_out);
}

}  // namespace cipin
