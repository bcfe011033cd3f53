#include "analysis/ngrams.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace cipin {

void ngrams::start_file() {
  file_tokens_.truncate(0);
  file_grams_.clear();
  recent_.clear();
  gap_pending_ = false;
}

void ngrams::take(const corpus_cut& piece) {
  const auto tokens = piece.tokens();
  // Each token's id among the file's tokens.
  std::vector<word_interner::id> here;
  if (piece.worked_out()) {
    here = file_tokens_.intern_from(piece.words());
    ids_.clear();
    for (const word_interner::id w : piece.ids()) ids_.push_back(here[w]);
  } else {
    intern_tokens(piece, file_tokens_, ids_, piece_counts_);
  }
  // The grams that start before the piece and end in it come first: they start before every
  // gram inside it.
  std::vector<recent_token> joined(recent_.begin(), recent_.end());
  const std::size_t from_before = joined.size();
  for (std::size_t i = 0; i < tokens.size() && i + 1 < n_; ++i) {
    joined.push_back({ids_[i], tokens[i].after_gap || (i == 0 && gap_pending_)});
  }
  std::vector<std::uint32_t> key(n_);
  for (std::size_t end = from_before; end < joined.size(); ++end) {
    if (end + 1 < n_) continue;
    const std::size_t start = end + 1 - n_;
    if (start >= from_before) break;
    bool whole = true;
    for (std::size_t k = start + 1; k <= end; ++k) whole = whole && !joined[k].after_gap;
    if (!whole) continue;
    for (std::size_t k = 0; k < n_; ++k) key[k] = joined[start + k].id;
    file_grams_.add(key.data());
  }
  if (piece.worked_out()) {
    const gram_table& grams = piece.grams();
    for (std::size_t g = 0; g < grams.size(); ++g) {
      const auto local = grams.key(g);
      for (std::size_t k = 0; k < n_; ++k) key[k] = here[local[k]];
      file_grams_.add(key.data(), grams.count(g));
    }
  } else {
    count_grams(piece, ids_, file_grams_);
  }
  // What the next piece's first grams need of this one.
  for (std::size_t i = tokens.size() - std::min<std::size_t>(tokens.size(), n_ - 1);
       i < tokens.size(); ++i) {
    recent_.push_back({ids_[i], tokens[i].after_gap || (i == 0 && gap_pending_)});
  }
  while (recent_.size() + 1 > n_) recent_.pop_front();
  gap_pending_ = tokens.empty() ? gap_pending_ || piece.gap_at_end() : piece.gap_at_end();
}

void ngrams::end_file(bool keep) {
  if (keep && grams_.size() == 0) {
    // The first file kept: its grams are the total's as they stand.
    std::swap(tokens_, file_tokens_);
    std::swap(grams_, file_grams_);
  } else if (keep) {
    const std::vector<word_interner::id> ids = tokens_.intern_from(file_tokens_);
    std::vector<std::uint32_t> key(n_);
    for (std::size_t g = 0; g < file_grams_.size(); ++g) {
      const auto local = file_grams_.key(g);
      for (std::size_t k = 0; k < n_; ++k) key[k] = ids[local[k]];
      grams_.add(key.data(), file_grams_.count(g));
    }
  }
  start_file();
}

ranking ngrams::rank(std::size_t top, std::uint64_t min_count) const {
  std::vector<std::uint64_t> counts(grams_.size());
  for (std::size_t g = 0; g < counts.size(); ++g) counts[g] = grams_.count(g);
  std::vector<std::uint32_t> order;
  for (std::size_t g = 0; g < counts.size(); ++g) {
    if (counts[g] >= min_count) order.push_back(static_cast<std::uint32_t>(g));
  }
  const std::size_t keep = top == 0 ? order.size() : std::min(top, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep), order.end(),
                    [&](std::uint32_t a, std::uint32_t b) {
                      return counts[a] != counts[b] ? counts[a] > counts[b] : a < b;
                    });
  ranking r;
  r.reserve(keep);
  std::vector<std::string_view> parts(n_);
  for (std::size_t i = 0; i < keep; ++i) {
    const auto key = grams_.key(order[i]);
    for (std::size_t k = 0; k < n_; ++k) parts[k] = tokens_.word(key[k]);
    std::string gram;
    join_gram(gram, parts);
    r.push_back({std::move(gram), counts[order[i]]});
  }
  return r;
}

}  // namespace cipin
