// Two presses of arbitrary text (the input split at its first byte's value) through add_words,
// rank_top_10 and the diagnostic lines: the ranking is ordered and consistent with the words
// added, and every diagnostic line is one line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "counting/text_formats/diagnostic_lines.h"
#include "counting/word_tally.h"

namespace {

void check_one_line(const std::string& line) {
  if (line.empty() || line.back() != '\n' || std::count(line.begin(), line.end(), '\n') != 1 ||
      line.find('\r') != std::string::npos) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = std::min<std::size_t>(data[0], all.size());
  cipin::word_tally tally;
  tally.add_words(all.substr(0, cut));
  tally.add_words(all.substr(cut));
  const cipin::ranking top = tally.rank_top_10();

  if (top.size() != std::min<std::size_t>(10, tally.distinct_words())) std::abort();
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < top.size(); ++i) {
    if (top[i].count == 0 || top[i].word.empty()) std::abort();
    if (i > 0 && top[i].count > top[i - 1].count) std::abort();
    sum += top[i].count;
  }
  if (sum > tally.words() || (tally.distinct_words() <= 10 && sum != tally.words())) std::abort();

  check_one_line(cipin::ranking_line(top));
  check_one_line(cipin::words_line(top));
  check_one_line(cipin::counts_line(top));
  return 0;
}
