// merge_table: groups of words counted as one word, such as the names of one person in a novel
// (诸葛亮 孔明 卧龙), and the ranking that counts each group as its first word. The files a
// person writes them in are read by text_io/merge_file.h.
//
//   cipin::merge_table table;
//   std::string fault = table.add_group(words, "names.txt:3");  // "" or "names.txt:3: ..."
//   cipin::ranking top = cipin::rank_merged(counts, 10, table, stop_words);
//
// Not for sharing between threads while a file is being added; once built, any number of
// threads may read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "count/ranking.h"
#include "count/word_counts.h"
#include "count/word_set.h"
#include "segment/script_converter.h"

namespace cipin {

class merge_table {
 public:
  // add_group: adds the group `words`, its canonical word first (none: nothing is added),
  // called `place` in reports. A word may stand in one group only: a word already in another
  // group is an error naming both places, "PLACE: WORD is also in the group of PLACE"; the group
  // then keeps the words before it. Throws std::bad_alloc.
  std::string add_group(std::span<const std::string_view> words, const std::string& place);

  // conflict_by: "" or, when two words of different groups are one word as `converter` converts
  // them, the error that names the later one: "PLACE: WORD is also in the group of PLACE (both are
  // CONVERTED converted)". In text cut converted they could not be told apart. O(words of the
  // groups), a conversion each. Throws std::bad_alloc.
  std::string conflict_by(const script_converter& converter) const;

  // canonical: the word that `word` counts as, or nullopt when it is in no group.
  std::optional<std::string_view> canonical(std::string_view word) const;

  bool empty() const { return groups_.empty(); }

  // join: puts `word` in the group of `member` (which must be in one), unless `word` is in a
  // group already; for spellings found while counting. Throws std::bad_alloc.
  void join(std::string_view member, std::string_view word);

  // for_each_word: calls `f(word, canonical)` for every word of every group, canonical words
  // included, in no set order.
  template <class F>
  void for_each_word(F f) const {
    for (const auto& [word, group] : group_of_) f(std::string_view(word), groups_[group].canonical);
  }

 private:
  struct group {
    std::string canonical;
    std::string place;               // "NAME:LINE", for reports
    std::vector<std::string> words;  // as added, the canonical one first
  };
  std::vector<group> groups_;
  std::unordered_map<std::string, std::size_t> group_of_;  // every member's group, canonical too
};

// rank_merged: the `top` most frequent words of `counts` (every word when `top` is 0), as
// word_counts::rank gives them, but with each group of `table` counted as its canonical word:
// its count is the sum of its members', its first occurrence the earliest of any of them. Then
// the words of `left_out` are left out (merging comes first: a group whose canonical word is a
// stop word goes whole, an alias that is a stop word still counts for its group). O(distinct
// words), a lookup in `table` for each; with no group, word_counts::rank's cost. Throws
// std::bad_alloc.
ranking rank_merged(const word_counts& counts, std::size_t top, const merge_table& table,
                    const word_set& left_out);

// merged_words: a count's words as rank_merged sees them, in order of first occurrence (a group
// at its earliest member), before any ranking.
struct merged_words {
  static constexpr std::uint32_t kNoRow = 0xFFFFFFFF;
  ranking rows;                    // each word counted and its count, by first occurrence
  std::vector<std::uint32_t> row;  // by id of the count: its row, kNoRow when left out
  std::uint64_t total = 0;         // the sum of the rows' counts: the words counted
};

// merge_words: `counts` with each group of `table` counted as its canonical word and the words of
// `left_out` left out, exactly as rank_merged counts them, unranked. O(distinct words), a lookup
// in `table` and in `left_out` for each. Throws std::bad_alloc.
merged_words merge_words(const word_counts& counts, const merge_table& table,
                         const word_set& left_out);

}  // namespace cipin
