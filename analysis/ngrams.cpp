#include "analysis/ngrams.h"

#include <algorithm>

namespace cipin {

void ngrams::start_file() {
  file_grams_.truncate(0);
  file_counts_.clear();
  recent_.clear();
  gap_pending_ = false;
}

void ngrams::take(const corpus_cut& piece) {
  const auto tokens = piece.tokens();
  // The grams that start before the piece and end in it come first: they start before every
  // gram inside it.
  std::vector<recent_token> joined(recent_.begin(), recent_.end());
  const std::size_t from_before = joined.size();
  for (std::size_t i = 0; i < tokens.size() && i + 1 < n_; ++i) {
    const bool gap = tokens[i].after_gap || (i == 0 && gap_pending_);
    joined.push_back({std::string(piece.word(tokens[i])), gap});
  }
  std::vector<std::string_view> parts(n_);
  for (std::size_t end = from_before; end < joined.size(); ++end) {
    if (end + 1 < n_) continue;
    const std::size_t start = end + 1 - n_;
    if (start >= from_before) break;
    bool whole = true;
    for (std::size_t k = start + 1; k <= end; ++k) whole = whole && !joined[k].after_gap;
    if (!whole) continue;
    for (std::size_t k = 0; k < n_; ++k) parts[k] = joined[start + k].word;
    joined_.clear();
    join_gram(joined_, parts);
    const std::string_view gram = joined_;
    word_interner::id id = 0;
    file_grams_.intern_all(std::span(&gram, 1), std::span(&id, 1));
    file_counts_.resize(file_grams_.size(), 0);
    ++file_counts_[id];
  }
  const std::vector<word_interner::id> ids = file_grams_.intern_from(piece.grams());
  file_counts_.resize(file_grams_.size(), 0);
  const auto counts = piece.gram_counts();
  for (std::size_t g = 0; g < counts.size(); ++g) file_counts_[ids[g]] += counts[g];
  // What the next piece's first grams need of this one.
  for (std::size_t i = tokens.size() - std::min<std::size_t>(tokens.size(), n_ - 1);
       i < tokens.size(); ++i) {
    recent_.push_back(
        {std::string(piece.word(tokens[i])), tokens[i].after_gap || (i == 0 && gap_pending_)});
  }
  while (recent_.size() + 1 > n_) recent_.pop_front();
  gap_pending_ = tokens.empty() ? gap_pending_ || piece.gap_at_end() : piece.gap_at_end();
}

void ngrams::end_file(bool keep) {
  if (keep) {
    const std::vector<word_interner::id> ids = grams_.intern_from(file_grams_);
    counts_.resize(grams_.size(), 0);
    for (std::size_t g = 0; g < ids.size(); ++g) counts_[ids[g]] += file_counts_[g];
  }
  start_file();
}

ranking ngrams::rank(std::size_t top, std::uint64_t min_count) const {
  ranking r = rank_words(counts_, grams_, top);
  std::erase_if(r, [&](const ranking_entry& e) { return e.count < min_count; });
  return r;
}

}  // namespace cipin
