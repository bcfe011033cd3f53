/*
 * Collects pieces until one waits per worker, counts that batch with each piece going to the
 * worker of its index, and merges the workers in index order.
 */
#include "tools/parallel_counts.h"

#include <exception>
#include <thread>

namespace cipin {

parallel_counts::parallel_counts(unsigned threads) : workers_(threads == 0 ? 1 : threads) {}

void parallel_counts::add(std::string piece, word_counts& total) {
  waiting_.push_back(std::move(piece));
  if (waiting_.size() == workers_.size()) flush(total);
}

void parallel_counts::flush(word_counts& total) {
  std::vector<std::string> pieces;
  // Emptying the queue first means a throw below leaves no piece to be counted again.
  pieces.swap(waiting_);
  if (pieces.size() <= 1 || workers_.size() == 1) {
    for (const std::string& piece : pieces) total.add_words(piece);
    return;
  }
  std::vector<std::exception_ptr> failures(pieces.size());
  auto count = [&](std::size_t i) {
    try {
      workers_[i].clear();
      workers_[i].add_words(pieces[i]);
    } catch (...) {
      // An exception leaving a thread's function would end the program, so it is carried to the
      // caller.
      failures[i] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> threads;
    threads.reserve(pieces.size() - 1);
    for (std::size_t i = 1; i < pieces.size(); ++i) threads.emplace_back(count, i);
    // The calling thread takes piece 0, so one thread fewer is started.
    count(0);
  }  // joined here
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) total.merge(workers_[i]);
}

}  // namespace cipin
