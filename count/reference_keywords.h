// reference_keywords: the keywords of one text exactly as the reference's extract_tags and
// textrank give them, over the reference's own cut and tags, with the extractor's stop words
// alone (which start as builtin_keyword_stop_words and may lose them): what the Python module's
// cipin.analyse weighs.
//
//   const cipin::word_set stop(builtin.begin(), builtin.end());  // builtin_keyword_stop_words()
//   auto top = cipin::reference_tfidf(seg, user, text, nullptr, false, 20, cipin::builtin_idf,
//                                     stop);
//
// Threads: as the segmenter's: one call at a time for each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "count/keywords.h"
#include "count/word_set.h"
#include "segment/segmenter.h"
#include "segment/user_words.h"

namespace cipin {

// A keyword, its part of speech ("" when not asked for) and its weight.
struct flagged_keyword {
  std::string word;
  std::string flag;
  double weight = 0;
  bool operator==(const flagged_keyword&) const = default;
};

// reference_tfidf: extract_tags(text, top, allowPOS=*allow, withFlag=with_flag): the `top` words
// (all when 0) of the reference's precise cut of `text` with `user`'s words, by TF-IDF, without
// `stop_words` (compared in lower case); with `allow` (null: every word), only the words tagged
// with one of those tags (tag_as_reference with `seg`), and with `with_flag` as well, each word
// and tag counted apart, the flag given. `with_flag` without `allow` is the plain ranking, as in
// the reference. O(the cut); throws std::bad_alloc.
std::vector<flagged_keyword> reference_tfidf(segmenter& seg, const user_words& user,
                                             std::string_view text,
                                             const std::vector<std::string>* allow, bool with_flag,
                                             std::size_t top, const idf_lookup& idf,
                                             const word_set& stop_words);

// reference_textrank: textrank(text, top, allowPOS=allow): the `top` words (all when 0) of
// TextRank over the tokens of `text` that `seg` tags (tag_as_reference, with the user words it
// was set to) with one of `allow`, without `stop_words`. O(the cut and the graph); throws
// std::bad_alloc.
keyword_ranking reference_textrank(segmenter& seg, std::string_view text,
                                   const std::vector<std::string>& allow,
                                   const word_set& stop_words, std::size_t top);

}  // namespace cipin
