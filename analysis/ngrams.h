// ngrams: how often each sequence of `n` corpus tokens occurs, read from the pieces of each file
// in order (corpus_cut with options.gram = n). A gram never spans two files, nor whitespace or
// punctuation between its tokens; it is written with one space between its tokens. Ids follow
// the order in which grams first start, as a count of words follows first occurrences.
//
// Threads: one object, one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "analysis/corpus_cut.h"
#include "count/ranking.h"

namespace cipin {

class ngrams : public corpus_reader {
 public:
  explicit ngrams(unsigned n) : n_(n) {}

  void start_file();
  void take(const corpus_cut& piece) override;
  // end_file: adds the file to the total when `keep`; else forgets it.
  void end_file(bool keep);

  // rank: the `top` grams (0: all) counted at least `min_count` times, as words are ranked.
  ranking rank(std::size_t top, std::uint64_t min_count) const;

 private:
  struct recent_token {
    std::string word;
    bool after_gap;  // whitespace or punctuation came between it and the token before
  };

  unsigned n_;
  word_interner file_grams_;
  std::vector<std::uint64_t> file_counts_;
  std::deque<recent_token> recent_;  // the file's last n - 1 tokens
  bool gap_pending_ = false;         // whitespace or punctuation after the file's last token
  std::string joined_;               // scratch
  word_interner grams_;
  std::vector<std::uint64_t> counts_;
};

}  // namespace cipin
