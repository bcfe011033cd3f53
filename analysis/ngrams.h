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
#include <vector>

#include "analysis/corpus_cut.h"
#include "analysis/internal/gram_table.h"
#include "count/ranking.h"

namespace cipin {

class ngrams : public corpus_reader {
 public:
  explicit ngrams(unsigned n) : n_(n), file_grams_(n, kFirstSlots), grams_(n, kFirstSlots) {}

  void start_file();
  void take(const corpus_cut& piece) override;
  // end_file: adds the file to the total when `keep`; else forgets it.
  void end_file(bool keep);

  // rank: the `top` grams (0: all) counted at least `min_count` times, as words are ranked:
  // highest count first, then first occurrence. Throws std::bad_alloc.
  ranking rank(std::size_t top, std::uint64_t min_count) const;

 private:
  // A file's table starts at 2^18 slots, in huge pages: a corpus has hundreds of thousands of
  // grams, and a table grown from small would fault in every page it passes through.
  static constexpr std::size_t kFirstSlots = std::size_t{1} << 18;

  struct recent_token {
    word_interner::id id;  // among the file's tokens
    bool after_gap;        // whitespace or punctuation came between it and the token before
  };

  unsigned n_;
  // The file being read: its tokens and its grams of their ids.
  word_interner file_tokens_;
  gram_table file_grams_;
  std::deque<recent_token> recent_;     // the file's last n - 1 tokens
  bool gap_pending_ = false;            // whitespace or punctuation after the file's last token
  std::vector<word_interner::id> ids_;  // scratch
  // Every file kept.
  word_interner tokens_;
  gram_table grams_;
};

}  // namespace cipin
