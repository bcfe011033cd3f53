// ngrams: how often each sequence of `n` corpus tokens occurs, read from the pieces of each file
// in order (corpus_cut with options.gram = n). A gram never spans two files, nor whitespace or
// punctuation between its tokens; it is written with one space between its tokens. Grams are
// numbered in the order in which they first start, as a count of words follows first
// occurrences; a file's grams join the total only at its good end.
//
// Threads: one object, one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/corpus_cut.h"
#include "analysis/internal/gram_table.h"
#include "count/ranking.h"

namespace cipin {

class ngrams : public corpus_reader {
 public:
  explicit ngrams(unsigned n) : n_(n), grams_(n, kFirstSlots) {}

  void start_file();
  void take(const corpus_cut& piece) override;
  // end_file: adds the file to the total when `keep`; else forgets it.
  void end_file(bool keep);

  // rank: the `top` grams (0: all) counted at least `min_count` times, as words are ranked:
  // highest count first, then first occurrence. O(grams) the first time; asked again with the
  // same top and min_count, O(top): the top is kept as files add to the grams. Throws
  // std::bad_alloc.
  ranking rank(std::size_t top, std::uint64_t min_count);

 private:
  // The table starts at 2^18 slots, in huge pages: a corpus has hundreds of thousands of grams,
  // and a table grown from small would fault in every page it passes through.
  static constexpr std::size_t kFirstSlots = std::size_t{1} << 18;

  struct recent_token {
    word_interner::id id;
    bool after_gap;  // whitespace or punctuation came between it and the token before
  };

  // counted: the gram of `index` was counted `count` times more in the file being read, and is
  // counted `now` times in all.
  void counted(std::uint32_t index, std::uint64_t count, std::uint64_t now);

  unsigned n_;
  // Every file: the tokens and the grams of their ids, counted straight into the total as a
  // file is read, and taken out again when the file turns out bad.
  word_interner tokens_;
  gram_table grams_;
  // The file being read: what the total held before it, and the count before it of each gram
  // it counted that was there already (the first time it counted it: stamp_ says when).
  std::size_t tokens_before_ = 0;
  std::size_t grams_before_ = 0;
  std::uint32_t file_ = 0;            // the files started, this one included
  std::vector<std::uint32_t> stamp_;  // by gram: the last file that counted it
  std::vector<std::pair<std::uint32_t, std::uint64_t>> count_before_;
  std::deque<recent_token> recent_;  // the file's last n - 1 tokens
  bool gap_pending_ = false;         // whitespace or punctuation after the file's last token
  // Scratch, kept from piece to piece.
  std::vector<word_interner::id> ids_, here_;
  std::vector<std::uint32_t> indexes_, key_;
  std::vector<std::uint64_t> counts_;
  std::vector<recent_token> joined_;
  // The last top asked for, kept as the grams grow, in rank order.
  struct gram_count {
    std::uint32_t index;  // order of first occurrence
    std::uint64_t count;
  };
  static bool ahead(const gram_count& a, const gram_count& b) {
    return a.count != b.count ? a.count > b.count : a.index < b.index;
  }
  struct kept_top {
    bool kept = false;
    std::size_t size = 0;
    std::uint64_t min_count = 0;
    std::vector<gram_count> best;
    std::unordered_map<std::uint32_t, std::uint32_t> place;  // of each gram in best
    std::vector<gram_count> best_before;                     // as the file being read began
    // grew: the gram of `index` is counted `count` times now.
    void grew(std::uint32_t index, std::uint64_t count);
    // restore: best as the file began, the file having come to nothing.
    void restore();
    // find_places: place for best as it stands.
    void find_places();
  };
  kept_top top_;
};

}  // namespace cipin
