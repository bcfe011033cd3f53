// parallel_counts: counts the pieces of one text on several threads and adds them to a total in
// text order, so that ids, counts, ranking and ties are exactly those of counting the pieces one
// after another on one thread.
#pragma once

#include <string>
#include <vector>

#include "counting/word_counts.h"

namespace cipin {

class parallel_counts {
 public:
  // `threads` (at least 1) pieces are counted at once, each on a thread with its own word_counts,
  // kept from batch to batch so that their scratch and tables are reused.
  explicit parallel_counts(unsigned threads);

  // add: queues `piece` (UTF-8 that ends between blocks); once `threads` pieces wait, counts them
  // and adds them to `total` in order. Memory: the waiting pieces and the threads' counts.
  // Throws std::bad_alloc when memory runs out on any thread; `total` is then of no use, and the
  // waiting pieces are dropped.
  void add(std::string piece, word_counts& total);

  // flush: counts the pieces still waiting and adds them to `total`; throws as add does.
  void flush(word_counts& total);

  // discard: drops the pieces still waiting, for a text that turned out bad half way.
  void discard() { waiting_.clear(); }

 private:
  std::vector<word_counts> workers_;
  std::vector<std::string> waiting_;
};

}  // namespace cipin
