#include "cli/parallel_counts.h"

#include <system_error>

namespace cipin {

parallel_counts::parallel_counts(unsigned threads, const user_words* user, const count_rule& rule) {
  if (threads <= 1) return;
  threads_.reserve(threads);
  try {
    for (unsigned t = 0; t < threads; ++t) threads_.emplace_back([this] { count_jobs(); });
  } catch (const std::system_error&) {
    // The system will not start them all (a limit on processes, or on address space, where each
    // thread reserves its stack). Whatever stopped the last one would leave too little for the
    // pieces, so the threads started go again and the caller's thread counts every piece.
    stop_threads();
    return;
  }
  // Two pieces more than threads: while the threads count, the caller reads the next piece and
  // adds the oldest one to its total, and no thread waits for either. No thread looks at a job
  // before add has queued one.
  jobs_ = std::vector<job>(threads + 2);
  for (job& j : jobs_) j.counts = word_counts(model::builtin(), user, rule);
}

parallel_counts::~parallel_counts() { stop_threads(); }

void parallel_counts::stop_threads() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  threads_.clear();  // joins them
}

void parallel_counts::count_jobs() {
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

void parallel_counts::add(std::string& piece, word_counts& total) {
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

void parallel_counts::merge_oldest(word_counts& total) {
  job& j = at(merged_);
  {
    std::unique_lock lock(mutex_);
    job_done_.wait(lock, [&j] { return j.done; });
  }
  ++merged_;
  if (j.failure) std::rethrow_exception(j.failure);
  total.merge(j.counts);
}

void parallel_counts::flush(word_counts& total) {
  while (merged_ < filled_) merge_oldest(total);
}

void parallel_counts::discard() {
  std::unique_lock lock(mutex_);
  for (; taken_ < filled_; ++taken_) at(taken_).done = true;  // queued: no thread starts them
  for (; merged_ < filled_; ++merged_) {
    job& j = at(merged_);
    job_done_.wait(lock, [&j] { return j.done; });
  }
}

}  // namespace cipin
