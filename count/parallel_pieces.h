// parallel_pieces: counts the pieces of one text on several threads and adds them to a total in
// text order, so that ids, counts, ranking and ties are exactly those of counting the pieces one
// after another on one thread. parallel_counts is its word counts; TextRank graphs use it too.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "count/keywords.h"
#include "count/word_counts.h"

namespace cipin {

// parallel_pieces: the machinery, for any count of a piece. `Counts` has add_words(piece) (counts
// a piece, which ends between blocks), merge(later) (adds later's counts as if its piece came
// after, leaving later empty) and clear(); a count made by the factory is empty.
template <class Counts>
class parallel_pieces {
 public:
  // `threads` (at least 1) counting threads, started here and kept until destruction, each
  // piece counted into a count from `make`, reused from piece to piece. With one thread, or when
  // the system will not start them all, the pieces are counted on the caller's thread, straight
  // into the total; the caller's total must count as those from `make` do. Pieces handed to
  // threads are of `threaded_piece` bytes. Throws std::bad_alloc (and what `make` throws) with
  // no thread left running.
  parallel_pieces(unsigned threads, const std::function<Counts()>& make,
                  std::size_t threaded_piece = std::size_t{4} << 20);
  ~parallel_pieces() { stop_threads(); }
  parallel_pieces(const parallel_pieces&) = delete;
  parallel_pieces& operator=(const parallel_pieces&) = delete;

  // add: takes `piece` (UTF-8 that ends between blocks) to be counted and added to `total`
  // after the pieces added before it; returns at once while fewer than threads + 2 pieces are
  // waiting or being counted, else first adds the oldest one to `total`. Every piece added
  // before the next flush must go to the same `total`. Leaves in `piece` an empty string with
  // the memory of an earlier piece, for the caller to read the next one into. Memory: up to
  // threads + 2 pieces and their counts.
  // Throws std::bad_alloc when memory runs out on any thread; `total` is then of no use, and
  // the caller discards the pieces still waiting.
  void add(std::string& piece, Counts& total);

  // piece_size: the size of the pieces to add, in bytes. Counted on the caller's thread, a piece
  // is counted just after it is read: a small one is still in the core's cache, and its memory,
  // used again for the next, needs no new pages. Threads take larger pieces (4 MiB unless told),
  // so that handing one over and merging its counts cost little beside counting it.
  std::size_t piece_size() const {
    return threads_.empty() ? std::size_t{256} << 10 : threaded_piece_;
  }

  // flush: waits for every piece added and adds the counts still waiting to `total`; throws as
  // add does.
  void flush(Counts& total) {
    while (merged_ < filled_) merge_oldest(total);
  }

  // for_each_count: calls `f` with each counting thread's count, to change how the pieces added
  // next are counted (set_conversion). No piece may be in flight: call it before the first add,
  // or after flush or discard.
  template <class F>
  void for_each_count(F f) {
    for (job& j : jobs_) f(j.counts);
  }

  // discard: waits for the pieces being counted and drops every piece not yet in a total, for
  // a text that turned out bad half way.
  void discard();

 private:
  // A piece and its counts. Each counting thread writes its job's fields for every token; on
  // cache lines of their own, the threads do not take those lines from each other.
  struct alignas(128) job {
    std::string piece;
    Counts counts;
    std::exception_ptr failure;
    bool done = false;  // guarded by mutex_
  };

  void count_jobs();
  void stop_threads();
  job& at(std::uint64_t n) { return jobs_[n % jobs_.size()]; }
  // merge_oldest: waits for the oldest piece not yet in a total and adds its counts to `total`.
  void merge_oldest(Counts& total);

  std::vector<job> jobs_;     // a ring: jobs [merged_, filled_) are in flight
  std::uint64_t filled_ = 0;  // pieces added
  std::uint64_t taken_ = 0;   // pieces a thread has started to count; guarded by mutex_
  std::uint64_t merged_ = 0;  // pieces added to a total or dropped
  bool stopping_ = false;     // guarded by mutex_
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable job_done_;
  std::vector<std::jthread> threads_;
  std::size_t threaded_piece_;
};

// parallel_counts: word counts. Pieces are cut with `user`'s words beside the model's when given
// (it must outlive this object), and the tokens that count are those `rule` keeps.
class parallel_counts : public parallel_pieces<word_counts> {
 public:
  explicit parallel_counts(unsigned threads, const user_words* user = nullptr,
                           const count_rule& rule = {})
      : parallel_pieces(threads, [&] { return word_counts(model::builtin(), user, rule); }) {}
};

template <class Counts>
parallel_pieces<Counts>::parallel_pieces(unsigned threads, const std::function<Counts()>& make,
                                         std::size_t threaded_piece)
    : threaded_piece_(threaded_piece) {
  if (threads <= 1) return;
  // Two pieces more than threads: while the threads count, the caller reads the next piece and
  // adds the oldest one to its total, and no thread waits for either. The jobs are made before
  // any thread starts: once one runs, only stop_threads may end it, and a constructor that
  // throws runs no destructor.
  std::vector<job> jobs(threads + 2);
  for (job& j : jobs) j.counts = make();
  jobs_ = std::move(jobs);
  try {
    threads_.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) threads_.emplace_back([this] { count_jobs(); });
  } catch (const std::system_error&) {
    // The system will not start them all (a limit on processes, or on address space, where each
    // thread reserves its stack). Whatever stopped the last one would leave too little for the
    // pieces, so the threads started go again and the caller's thread counts every piece.
    stop_threads();
    jobs_.clear();
  } catch (...) {
    stop_threads();
    throw;
  }
}

template <class Counts>
void parallel_pieces<Counts>::stop_threads() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  threads_.clear();  // joins them
}

template <class Counts>
void parallel_pieces<Counts>::count_jobs() {
  for (;;) {
    std::unique_lock lock(mutex_);
    work_ready_.wait(lock, [this] { return stopping_ || taken_ < filled_; });
    if (stopping_) return;
    job& j = at(taken_++);
    lock.unlock();
    try {
      j.counts.clear();
      j.counts.add_words(j.piece);
    } catch (...) {
      j.failure = std::current_exception();
    }
    lock.lock();
    j.done = true;
    lock.unlock();
    job_done_.notify_all();
  }
}

template <class Counts>
void parallel_pieces<Counts>::add(std::string& piece, Counts& total) {
  if (threads_.empty()) {
    total.add_words(piece);
    piece.clear();
    return;
  }
  if (filled_ - merged_ == jobs_.size()) merge_oldest(total);
  job& j = at(filled_);
  j.piece.swap(piece);
  piece.clear();
  j.failure = nullptr;
  {
    const std::lock_guard lock(mutex_);
    j.done = false;
    ++filled_;
  }
  work_ready_.notify_one();
}

template <class Counts>
void parallel_pieces<Counts>::merge_oldest(Counts& total) {
  job& j = at(merged_);
  {
    std::unique_lock lock(mutex_);
    job_done_.wait(lock, [&j] { return j.done; });
  }
  ++merged_;
  if (j.failure) std::rethrow_exception(j.failure);
  total.merge(j.counts);
}

template <class Counts>
void parallel_pieces<Counts>::discard() {
  std::unique_lock lock(mutex_);
  for (; taken_ < filled_; ++taken_) at(taken_).done = true;  // queued: no thread starts them
  for (; merged_ < filled_; ++merged_) {
    job& j = at(merged_);
    job_done_.wait(lock, [&j] { return j.done; });
  }
}

}  // namespace cipin
