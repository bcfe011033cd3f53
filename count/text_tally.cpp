/*
 * Keeps one running total of word counts over many texts and ranks it under merge groups and stop
 * words. add counts a text apart in text_, then joins it to total_. Once converted text is
 * involved, converted_ is built and stays; from then on each change to total_ is followed by an
 * update of it, and rankings take their groups and stop words from it.
 */
#include "count/text_tally.h"

#include <stdexcept>
#include <utility>

namespace cipin {

std::string merge_conflict(const merge_table& merge, const cut_choice& choice) {
  const script_converter* converter = choice.rules_converter();
  return converter ? merge.conflict_by(*converter) : std::string();
}

// rules_ and choice_ are declared before total_ and text_, so both are ready when make_counts
// reads them.
text_tally::text_tally(tally_rules rules, cut_choice choice)
    : rules_(std::move(rules)), choice_(choice), total_(make_counts()), text_(make_counts()) {
  if (std::string fault = merge_conflict(rules_.merge, choice_); !fault.empty()) {
    throw std::invalid_argument(fault);
  }
}

word_counts text_tally::make_counts() const {
  return word_counts(choice_.dictionary(), choice_.user(), rules_.rule);
}

// Building needs a choice_ whose rules_converter is not null; later calls change nothing.
void text_tally::convert_rules() {
  if (!converted_) {
    converted_.emplace(*choice_.rules_converter(), rules_.stop_words, rules_.merge);
  }
}

void text_tally::add(std::string_view text) {
  text = without_byte_order_mark(text);
  const text_cut how = choice_.of(text_start(text));
  // Drops whatever an earlier add that threw midway left in text_.
  text_.clear();
  cut_as(text_, how);
  text_.add_words(text);
  join(text_, how);
}

void text_tally::joined(const text_cut& how) {
  if (how.converted()) convert_rules();
  if (converted_) converted_->update(total_);
}

void text_tally::join(word_counts& text, const text_cut& how) {
  total_.merge(text);
  joined(how);
}

text_words text_tally::join_noting(word_counts& text, const text_cut& how) {
  text_words words = total_.merge_noting(text);
  joined(how);
  return words;
}

void text_tally::add_count(std::string_view word, std::uint64_t n, bool converted) {
  if (converted) convert_rules();
  total_.add_count(word, n);
  if (converted_) converted_->update(total_);
}

void text_tally::merge(const text_tally& later) {
  if (later.converted()) convert_rules();
  const auto c = later.total_.counts();
  // Ids ascend in order of first occurrence, so words new to this total take their ids in later's
  // order.
  for (word_interner::id w = 0; w < c.size(); ++w) {
    total_.add_count(later.total_.interned().word(w), c[w]);
  }
  if (converted_) converted_->update(total_);
}

ranking text_tally::top(std::size_t n) const {
  return rank_merged(total_, n, groups(), left_out());
}

merged_words text_tally::counted() const { return merge_words(total_, groups(), left_out()); }

keyword_ranking text_tally::keywords(std::size_t n, const idf_lookup& idf) const {
  if (!converted_) return rank_tfidf(total_, n, idf, left_out());
  // A word weighs the idf of its conversion.
  const idf_lookup by_conversion = [&](std::span<const std::string_view> words,
                                       std::span<double> out) {
    std::vector<std::string> converted;
    converted.reserve(words.size());
    // Converted in the order of `words`, so out[i] remains the weight of words[i]. The strings
    // must live until idf returns, since the views point into them.
    for (const std::string_view w : words) converted.push_back(convert(w));
    const std::vector<std::string_view> views(converted.begin(), converted.end());
    idf(views, out);
  };
  return rank_tfidf(total_, n, by_conversion, left_out());
}

}  // namespace cipin
