// collocates: the words found near a node word, with how strongly each keeps its company, read
// from the pieces of each file in order (corpus_cut with the node word as options.hit and
// options.intern). A window is the `left` tokens before an occurrence and the `right` after it,
// clipped at its file's ends; a file's counts join the total only at its good end.
//
// Threads: one object, one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "analysis/association.h"
#include "analysis/corpus_cut.h"

namespace cipin {

struct collocate_row {
  std::string word;
  std::uint64_t observed = 0;   // O: window places holding it
  std::uint64_t frequency = 0;  // f_c: its tokens in the corpus
  double score = 0;

  bool operator==(const collocate_row&) const = default;
};

class collocates : public corpus_reader {
 public:
  collocates(std::string node, std::size_t left, std::size_t right);

  void start_file();
  void take(const corpus_cut& piece) override;
  // end_file: adds the file to the total when `keep`; else forgets it.
  void end_file(bool keep);

  // rank: the `top` collocates (0: all) with O at least `min_count` (1 or more), by score, then
  // O, then first occurrence in the corpus. Throws std::bad_alloc.
  std::vector<collocate_row> rank(association measure, std::uint64_t min_count,
                                  std::size_t top) const;

  std::uint64_t tokens() const { return tokens_; }

 private:
  struct open_window {
    std::size_t right_left;  // tokens still to take after the occurrence
  };
  void see(word_interner::id w) {
    ++file_observed_[w];
    ++file_places_;
  }

  std::string node_;
  std::size_t left_, right_;
  // The file being read, by ids of its own.
  word_interner file_words_;
  std::vector<std::uint64_t> file_counts_, file_observed_;
  std::uint64_t file_places_ = 0;
  std::deque<word_interner::id> recent_;  // the file's last `left_` tokens
  std::vector<word_interner::id> ids_;    // the piece's tokens, by the file's ids
  std::vector<open_window> open_;
  // Every file kept, by ids in order of first occurrence.
  word_interner words_;
  std::vector<std::uint64_t> counts_, observed_;
  std::uint64_t places_ = 0;  // W
  std::uint64_t tokens_ = 0;  // N
};

}  // namespace cipin
