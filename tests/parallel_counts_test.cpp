// Counting the pieces of a text on several threads: the same counts, ids and ties as counting the
// pieces in turn; pieces dropped half way; a failure on a counting thread.
#include "count/parallel_pieces.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <new>
#include <string>
#include <vector>

#include "allocation_probe.h"
#include "printers.h"

namespace cipin::testing {
namespace {

// Pieces that each end between blocks, with words shared between them, words first seen late, and
// counts that tie, so that merging in any order but the text's would change the ranking.
std::vector<std::string> pieces(std::size_t n, const std::string& tag = "") {
  static const char* const kWords[] = {"北京", "上海", "天津", "重庆", "广州", "深圳", "杭州"};
  std::vector<std::string> result;
  for (std::size_t i = 0; i < n; ++i) {
    std::string piece = tag;
    for (std::size_t k = 0; k <= i % 5; ++k) piece += std::string(kWords[(i + k * 3) % 7]) + "，";
    piece += "piece" + std::to_string(i) + " ";
    result.push_back(piece);
  }
  return result;
}

ranking counted_in_turn(const std::vector<std::string>& texts) {
  word_counts counts;
  for (const std::string& text : texts) counts.add_words(text);
  return counts.rank(0);
}

ranking counted_in_parallel(parallel_counts& counter, std::vector<std::string> texts) {
  word_counts total;
  for (std::string& text : texts) counter.add(text, total);
  counter.flush(total);
  return total.rank(0);
}

TEST(parallel_counts, CountAsInTurnOnAnyNumberOfThreads) {
  const std::vector<std::string> texts = pieces(101);
  const ranking expected = counted_in_turn(texts);
  for (unsigned threads : {1u, 2u, 3u, 8u}) {
    SCOPED_TRACE(threads);
    parallel_counts counter(threads);
    EXPECT_EQ(counted_in_parallel(counter, texts), expected);
    // Again with the same counter: its threads, jobs and counts are reused.
    EXPECT_EQ(counted_in_parallel(counter, texts), expected);
  }
}

TEST(parallel_counts, AddHandsBackAnEmptyString) {
  parallel_counts counter(2);
  word_counts total;
  for (std::string& text : pieces(10)) {
    counter.add(text, total);
    EXPECT_TRUE(text.empty());
  }
  counter.flush(total);
}

// Pieces queued, being counted, or counted and not yet merged are all dropped: none reaches the
// next total.
TEST(parallel_counts, DiscardDropsEveryPieceNotYetInATotal) {
  const std::vector<std::string> later = pieces(7, "后来");
  const ranking expected = counted_in_turn(later);
  for (std::size_t added : {1, 4, 30}) {
    SCOPED_TRACE(added);
    parallel_counts counter(2);
    word_counts dropped;
    for (std::string& text : pieces(added, "丢掉")) counter.add(text, dropped);
    counter.discard();
    EXPECT_EQ(counted_in_parallel(counter, later), expected);
  }
}

// Out of memory on a counting thread: the caller gets the std::bad_alloc, and once it has
// discarded the rest, the counter counts again.
TEST(parallel_counts, FailureOnAThreadReachesTheCaller) {
  parallel_counts counter(2);
  // One block so long that the segmenter's scratch for it grows past 512 KiB.
  std::string large;
  for (int i = 0; i < 200'000; ++i) large += "北京";
  word_counts total;
  fail_allocations_from(std::size_t{1} << 19);
  EXPECT_THROW(
      {
        counter.add(large, total);
        counter.flush(total);
      },
      std::bad_alloc);
  never_fail();
  counter.discard();
  const std::vector<std::string> texts = pieces(12);
  EXPECT_EQ(counted_in_parallel(counter, texts), counted_in_turn(texts));
}

// Out of memory while the counter is being made, at every allocation it makes: it is made, or
// it throws with no thread left running. A thread left waiting would hang its join for ever, so
// a construction that does not end in time fails the test and ends the process.
TEST(parallel_counts, MakingItWithoutMemoryLeavesNoThreadRunning) {
  for (std::size_t n = 0;; ++n) {
    SCOPED_TRACE(n);
    std::future<bool> made = std::async(std::launch::async, [n] {
      failing_allocation fail(n);
      try {
        parallel_counts counter(3);
        return true;
      } catch (const std::bad_alloc&) {
        return false;
      }
    });
    if (made.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "making the counter with allocation " << n << " failing did not end";
      std::_Exit(1);
    }
    if (made.get() && !allocation_failed()) break;
  }
}

}  // namespace
}  // namespace cipin::testing
