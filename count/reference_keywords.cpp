/*
 * Ranks the keywords of a single text, by TF-IDF or by TextRank, over tokens cut the reference's
 * way. For TF-IDF, plain words are counted by word_counts, while words split by tag are gathered
 * here in parallel arrays; rank_tfidf weighs either. TextRank feeds each tagged token to a graph
 * and ranks it after the text ends.
 */
#include "count/reference_keywords.h"

#include <unordered_map>
#include <unordered_set>

#include "count/word_counts.h"
#include "model/model.h"

namespace cipin {

std::vector<flagged_keyword> reference_tfidf(segmenter& seg, const user_words& user,
                                             std::string_view text,
                                             const std::vector<std::string>* allow, bool with_flag,
                                             std::size_t top, const idf_lookup& idf,
                                             const word_set& stop_words) {
  count_rule rule;
  rule.reference_cut = true;
  std::vector<flagged_keyword> ranked;
  // A null `allow` lands here even when `with_flag` is set, and every flag comes out empty.
  // word_counts cuts with a segmenter of its own, so the state of `seg` has no effect on this
  // path.
  if (!with_flag || !allow) {
    if (allow) {
      for (const std::string& tag : *allow) rule.tags.push_back({tag, false});
    }
    word_counts counts(user.base_model(), &user, rule);
    counts.add_words(text);
    for (const keyword_entry& e : rank_tfidf(counts, top, idf, stop_words, false)) {
      ranked.push_back({e.word, "", e.weight});
    }
    return ranked;
  }
  // Counted apart by word and tag: the place of each in order of first occurrence.
  const std::unordered_set<std::string_view> allowed(allow->begin(), allow->end());
  std::unordered_map<std::string, std::size_t> place;
  std::vector<std::string_view> words, flags;
  std::vector<std::uint64_t> counts;
  std::string key;
  seg.tag_as_reference(text, true, [&](std::string_view token, std::string_view tag) {
    if (!allowed.contains(tag) || !rule.counts(token, {})) return;
    // The zero byte parts word from tag: without it, "ab" with "c" and "a" with "bc" would share
    // one key.
    key.assign(token);
    (key += '\0') += tag;
    // words.size() is the next free place, taken only when the key is new: a/n, a/v, a/n get
    // places 0, 1, 0 and end with counts 2 and 1.
    auto [it, added] = place.try_emplace(key, words.size());
    if (added) {
      words.push_back(token);
      flags.push_back(tag);
      counts.push_back(0);
    }
    ++counts[it->second];
  });
  for (const weighed_place& p : rank_tfidf(words, counts, top, idf, stop_words, false)) {
    ranked.push_back({std::string(words[p.place]), std::string(flags[p.place]), p.weight});
  }
  return ranked;
}

keyword_ranking reference_textrank(segmenter& seg, std::string_view text,
                                   const std::vector<std::string>& allow,
                                   const word_set& stop_words, std::size_t top) {
  count_rule rule;
  rule.reference_cut = true;
  for (const std::string& tag : allow) rule.tags.push_back({tag, false});
  textrank_graph graph(rule, &stop_words, nullptr, model::builtin(), false);
  seg.tag_as_reference(
      text, true, [&](std::string_view token, std::string_view tag) { graph.add(token, tag); });
  graph.end_text();
  return graph.rank(top);
}

}  // namespace cipin
