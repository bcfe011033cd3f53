// merge_table: groups of words counted as one word, such as the names of one person in a novel
// (诸葛亮 孔明 卧龙), read from files a person writes by hand.
//
//   cipin::merge_table table;
//   cipin::file_source file("names.txt");
//   std::string fault = table.add_file(file, "names.txt");  // "" or "names.txt:3: ..."
//   cipin::ranking top = cipin::rank_merged(counts, 10, table, stop_words);
//
// Not for sharing between threads while a file is being added; once built, any number of
// threads may read it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/stop_words.h"
#include "cli/text_input.h"
#include "counting/ranking.h"
#include "counting/word_counts.h"

namespace cipin {

class merge_table {
 public:
  // add_file: adds the groups of the merge text from `source`, called `name` in reports: one
  // group a line, "canonical alias alias ...", words set apart by spaces, tabs or ideographic
  // spaces (U+3000); "#" starts a comment that runs to the line's end; blank lines are skipped.
  // The text is read as stop-word files are (stop_words.h: UTF-8 with or without a byte-order
  // mark, or UTF-16 or UTF-32 with one; CRLF line ends). A word may stand in one group only: a
  // word already in another group, of this file or an earlier one, is an error naming both
  // places. Returns "" or the first error, "NAME:LINE: WORD is also in the group of NAME:LINE"
  // or "NAME: " and what text_input reports; the groups before an error stay. Throws
  // std::bad_alloc.
  std::string add_file(byte_source& source, const std::string& name);

  // canonical: the word that `word` counts as, or nullopt when it is in no group.
  std::optional<std::string_view> canonical(std::string_view word) const;

  bool empty() const { return groups_.empty(); }

 private:
  struct group {
    std::string canonical;
    std::string place;  // "NAME:LINE", for reports
  };
  std::string add_line(std::string_view line, const std::string& place);

  std::vector<group> groups_;
  std::unordered_map<std::string, std::size_t> group_of_;  // every member's group, canonical too
};

// rank_merged: the `top` most frequent words of `counts` (every word when `top` is 0), as
// word_counts::rank gives them, but with each group of `table` counted as its canonical word:
// its count is the sum of its members', its first occurrence the earliest of any of them. Then
// the words of `left_out` are left out (merging comes first: a group whose canonical word is a
// stop word goes whole, an alias that is a stop word still counts for its group). O(distinct
// words), a lookup in `table` for each. Throws std::bad_alloc.
ranking rank_merged(const word_counts& counts, std::size_t top, const merge_table& table,
                    const word_set& left_out);

}  // namespace cipin
