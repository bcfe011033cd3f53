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
    intern_tokens(piece, file_tokens_, ids_, nullptr);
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
    piece.grams().for_each([&](std::span<const std::uint32_t> local, std::uint64_t count) {
      for (std::size_t k = 0; k < n_; ++k) key[k] = here[local[k]];
      file_grams_.add(key.data(), count);
    });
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
    file_grams_.for_each([&](std::span<const std::uint32_t> local, std::uint64_t count) {
      for (std::size_t k = 0; k < n_; ++k) key[k] = ids[local[k]];
      grams_.add(key.data(), count);
    });
  }
  start_file();
}

ranking ngrams::rank(std::size_t top, std::uint64_t min_count) const {
  struct gram {
    std::span<const std::uint32_t> key;
    std::uint64_t count;
    std::uint32_t index;  // order of first occurrence
  };
  const auto before = [](const gram& a, const gram& b) {
    return a.count != b.count ? a.count > b.count : a.index < b.index;
  };
  // With a top, a heap of the best so far (its worst on top); else every gram, sorted.
  std::vector<gram> best;
  std::uint32_t index = 0;
  grams_.for_each([&](std::span<const std::uint32_t> key, std::uint64_t count) {
    const gram g{key, count, index++};
    if (count < min_count) return;
    if (top == 0 || best.size() < top) {
      best.push_back(g);
      if (top != 0) std::push_heap(best.begin(), best.end(), before);
    } else if (before(g, best.front())) {
      std::pop_heap(best.begin(), best.end(), before);
      best.back() = g;
      std::push_heap(best.begin(), best.end(), before);
    }
  });
  std::sort(best.begin(), best.end(), before);
  ranking r;
  r.reserve(best.size());
  std::vector<std::string_view> parts(n_);
  for (const gram& g : best) {
    for (std::size_t k = 0; k < n_; ++k) parts[k] = tokens_.word(g.key[k]);
    std::string text;
    join_gram(text, parts);
    r.push_back({std::move(text), g.count});
  }
  return r;
}

}  // namespace cipin
