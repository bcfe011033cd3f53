// converted_rules: a count's stop words and merge groups, made to hold across scripts once some
// of its text was cut converted (segment/script.h): a counted word is left out when its
// conversion is that of a stop word, and joins a group when its conversion is that of one of the
// group's words. So a simplified stop list or merge table serves a traditional text, a
// traditional one serves it too, and a word keeps the spelling the text gave it (裡面 and 裏面
// stay two words, each left out when 里面 is a stop word).
//
//   cipin::converted_rules rules(*cipin::converter_for(cipin::script::traditional), stop, merge);
//   rules.update(total);  // after each text joined the total
//   cipin::ranking top = cipin::rank_merged(total, 10, rules.merge(), rules.left_out());
//
// Threads: one object, one thread at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "count/merge_table.h"
#include "count/word_counts.h"
#include "count/word_set.h"
#include "segment/script_converter.h"

namespace cipin {

// convert_each: each of `words` as `converter` converts it. Throws std::bad_alloc.
word_set convert_each(const script_converter& converter, const word_set& words);

class converted_rules {
 public:
  // The converter must outlive the rules; the stop words and the table are copied. A canonical
  // word whose conversion is that of a stop word is left out with its group. Throws
  // std::bad_alloc. O(stop words + words of the table), a conversion each.
  converted_rules(const script_converter& converter, const word_set& stop_words,
                  const merge_table& merge);

  // update: takes in the words `counts` gained since the last call; `counts` must be the same
  // total every time, which only ever grows. O(new words), a conversion each. Throws
  // std::bad_alloc.
  void update(const word_counts& counts);

  // left_out: the stop words and every counted word taken in whose conversion is one's.
  const word_set& left_out() const { return left_out_; }
  // merge: the table with every counted word taken in that belongs to a group by its conversion.
  const merge_table& merge() const { return merge_; }

  // convert: how the rules see `word`: as the converter converts it.
  std::string convert(std::string_view word) const { return converter_->convert_word(word); }

 private:
  const script_converter* converter_;
  word_set converted_stop_words_;
  // By the conversion of each word of the table: a word of its group.
  std::unordered_map<std::string, std::string> member_of_;
  word_set left_out_;
  merge_table merge_;
  std::size_t seen_ = 0;  // words of the total taken in
};

}  // namespace cipin
