// parallel_counts: counts the pieces of one text on several threads and adds them to a total in
// text order, so that ids, counts, ranking and ties are exactly those of counting the pieces one
// after another on one thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "counting/word_counts.h"

namespace cipin {

class parallel_counts {
 public:
  // `threads` (at least 1) counting threads, started here and kept until destruction, each
  // piece counted into word_counts that are reused from piece to piece. With one thread, or
  // when the system will not start them all, the pieces are counted on the caller's thread,
  // straight into the total. Pieces are cut with `user`'s words beside the model's when given
  // (it must outlive this object), and the tokens that count are those `rule` keeps; the
  // caller's total must be made with the same.
  explicit parallel_counts(unsigned threads, const user_words* user = nullptr,
                           const count_rule& rule = {});
  ~parallel_counts();
  parallel_counts(const parallel_counts&) = delete;
  parallel_counts& operator=(const parallel_counts&) = delete;

  // add: takes `piece` (UTF-8 that ends between blocks) to be counted and added to `total`
  // after the pieces added before it; returns at once while fewer than threads + 2 pieces are
  // waiting or being counted, else first adds the oldest one to `total`. Every piece added
  // before the next flush must go to the same `total`. Leaves in `piece` an empty string with
  // the memory of an earlier piece, for the caller to read the next one into. Memory: up to
  // threads + 2 pieces and their counts.
  // Throws std::bad_alloc when memory runs out on any thread; `total` is then of no use, and
  // the caller discards the pieces still waiting.
  void add(std::string& piece, word_counts& total);

  // piece_size: the size of the pieces to add, in bytes. Counted on the caller's thread, a piece
  // is counted just after it is read: a small one is still in the core's cache, and its memory,
  // used again for the next, needs no new pages. Threads take large pieces, so that handing one
  // over and merging its counts cost little beside counting it.
  std::size_t piece_size() const {
    return threads_.empty() ? std::size_t{256} << 10 : std::size_t{4} << 20;
  }

  // flush: waits for every piece added and adds the counts still waiting to `total`; throws as
  // add does.
  void flush(word_counts& total);

  // discard: waits for the pieces being counted and drops every piece not yet in a total, for
  // a text that turned out bad half way.
  void discard();

 private:
  // A piece and its counts. Each counting thread writes its job's fields for every token; on
  // cache lines of their own, the threads do not take those lines from each other.
  struct alignas(128) job {
    std::string piece;
    word_counts counts;
    std::exception_ptr failure;
    bool done = false;  // guarded by mutex_
  };

  void count_jobs();
  void stop_threads();
  job& at(std::uint64_t n) { return jobs_[n % jobs_.size()]; }
  // merge_oldest: waits for the oldest piece not yet in a total and adds its counts to `total`.
  void merge_oldest(word_counts& total);

  std::vector<job> jobs_;     // a ring: jobs [merged_, filled_) are in flight
  std::uint64_t filled_ = 0;  // pieces added
  std::uint64_t taken_ = 0;   // pieces a thread has started to count; guarded by mutex_
  std::uint64_t merged_ = 0;  // pieces added to a total or dropped
  bool stopping_ = false;     // guarded by mutex_
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable job_done_;
  std::vector<std::jthread> threads_;
};

}  // namespace cipin
