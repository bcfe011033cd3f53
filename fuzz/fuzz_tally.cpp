// Two presses of arbitrary text (the input split at its first byte's value) through add_words,
// rank_top_10 and the diagnostic lines: the ranking equals that of a naive tally of the same
// tokens (a map of counts, sorted by count, ties by first occurrence), and every diagnostic line
// is one line. Keywords over the same two texts: TF-IDF weights are finite and in order, and a
// TextRank graph of each text merged into the other's ranks as one graph fed both in turn.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <unicode/utf8.h>

#include "count/keywords.h"
#include "count/word_counts.h"
#include "count/word_tally.h"
#include "formats/diagnostic_lines.h"
#include "segment/script.h"

namespace {

void check_one_line(const std::string& line) {
  if (line.empty() || line.back() != '\n' || std::count(line.begin(), line.end(), '\n') != 1 ||
      line.find('\r') != std::string::npos) {
    std::abort();
  }
}

// The ranking by the rule itself, slowly: every token of more than one character (as U8_NEXT
// reads characters, an ill-formed sequence being one) of each text, cut in its script, counted, the
// most frequent first, equal counts in order of first occurrence, ten at most.
cipin::ranking naive_ranking(const std::vector<std::string_view>& texts) {
  struct seen {
    std::uint64_t count = 0;
    std::size_t first = 0;
  };
  std::unordered_map<std::string, seen> words;
  std::size_t position = 0;
  cipin::segmenter seg;
  for (std::string_view text : texts) {
    // A text found traditional is cut as converted, its tokens spelt as in the text.
    seg.set_conversion(cipin::converter_for(cipin::detect_script(text)), nullptr);
    for (std::string_view token : seg.segment(text)) {
      std::int32_t at = 0;
      UChar32 c;
      U8_NEXT(token.data(), at, static_cast<std::int32_t>(token.size()), c);
      if (static_cast<std::size_t>(at) == token.size()) continue;
      auto [it, fresh] = words.try_emplace(std::string(token), seen{0, position++});
      ++it->second.count;
    }
  }
  std::vector<std::pair<std::string, seen>> all(words.begin(), words.end());
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
    return a.second.count != b.second.count ? a.second.count > b.second.count
                                            : a.second.first < b.second.first;
  });
  cipin::ranking top;
  for (std::size_t i = 0; i < all.size() && i < 10; ++i) {
    top.push_back({all[i].first, all[i].second.count});
  }
  return top;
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

  if (top != naive_ranking({all.substr(0, cut), all.substr(cut)})) std::abort();

  check_one_line(cipin::ranking_line(top));
  check_one_line(cipin::words_line(top));
  check_one_line(cipin::counts_line(top));

  cipin::word_counts counts;
  counts.add_words(all.substr(0, cut));
  counts.add_words(all.substr(cut));
  const cipin::keyword_ranking tfidf = cipin::rank_tfidf(counts, 0, cipin::builtin_idf, {});
  for (std::size_t i = 0; i < tfidf.size(); ++i) {
    if (!std::isfinite(tfidf[i].weight) || (i > 0 && tfidf[i - 1].weight < tfidf[i].weight)) {
      std::abort();
    }
  }
  cipin::textrank_graph both, first, second;
  both.add_words(all.substr(0, cut));
  both.end_text();
  both.add_words(all.substr(cut));
  both.end_text();
  first.add_words(all.substr(0, cut));
  first.end_text();
  second.add_words(all.substr(cut));
  second.end_text();
  first.merge(second);
  if (first.rank(0) != both.rank(0)) std::abort();
  return 0;
}
