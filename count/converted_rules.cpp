#include "count/converted_rules.h"

namespace cipin {

converted_rules::converted_rules(const script_converter& converter, const word_set& stop_words,
                                 const merge_table& merge)
    : converter_(&converter), left_out_(stop_words), merge_(merge) {
  for (const std::string& word : stop_words) converted_stop_words_.insert(convert(word));
  merge.for_each_word([&](std::string_view word, std::string_view canonical) {
    member_of_.try_emplace(convert(word), word);
    if (word == canonical && converted_stop_words_.contains(convert(canonical))) {
      left_out_.emplace(canonical);
    }
  });
}

void converted_rules::update(const word_counts& counts) {
  const word_interner& words = counts.interned();
  for (; seen_ < words.size(); ++seen_) {
    const std::string_view word = words.word(static_cast<word_interner::id>(seen_));
    const std::string converted = convert(word);
    if (converted_stop_words_.contains(converted)) left_out_.emplace(word);
    if (merge_.canonical(word)) continue;
    if (const auto member = member_of_.find(converted); member != member_of_.end()) {
      merge_.join(member->second, word);
    }
  }
}

}  // namespace cipin
