/*
 * Extends stop words and merge groups to words that match them only after conversion. The
 * constructor indexes the given rules by conversion; update then looks up each newly counted word
 * there.
 */
#include "count/converted_rules.h"

namespace cipin {

word_set convert_each(const script_converter& converter, const word_set& words) {
  word_set converted;
  for (const std::string& word : words) converted.insert(converter.convert_word(word));
  return converted;
}

converted_rules::converted_rules(const script_converter& converter, const word_set& stop_words,
                                 const merge_table& merge)
    : converter_(&converter),
      converted_stop_words_(convert_each(converter, stop_words)),
      left_out_(stop_words),
      merge_(merge) {
  merge.for_each_word([&](std::string_view word, std::string_view canonical) {
    std::string converted = convert(word);
    if (word == canonical && converted_stop_words_.contains(converted)) {
      left_out_.emplace(canonical);
    }
    // When two words of the table convert alike, the first one visited stands for both.
    member_of_.try_emplace(std::move(converted), word);
  });
}

void converted_rules::update(const word_counts& counts) {
  const word_interner& words = counts.interned();
  // Ids run from 0 in order of arrival, so seen_ marks where to resume: after 500 words, a total
  // of 520 converts only ids 500 to 519.
  for (; seen_ < words.size(); ++seen_) {
    const std::string_view word = words.word(static_cast<word_interner::id>(seen_));
    const std::string converted = convert(word);
    if (converted_stop_words_.contains(converted)) left_out_.emplace(word);
    // A word the table already lists keeps its own group.
    if (merge_.canonical(word)) continue;
    if (const auto member = member_of_.find(converted); member != member_of_.end()) {
      merge_.join(member->second, word);
    }
  }
}

}  // namespace cipin
