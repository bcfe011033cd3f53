#include "analysis/ngrams.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace cipin {

void ngrams::start_file() {
  if (top_.kept) top_.best_before = top_.best;
  tokens_before_ = tokens_.size();
  grams_before_ = grams_.size();
  stamp_.resize(grams_before_, 0);
  ++file_;
  count_before_.clear();
  recent_.clear();
  gap_pending_ = false;
}

void ngrams::counted(std::uint32_t index, std::uint64_t count, std::uint64_t now) {
  if (top_.kept) top_.grew(index, now);
  if (index >= grams_before_ || stamp_[index] == file_) return;  // new, or noted already
  stamp_[index] = file_;
  count_before_.emplace_back(index, now - count);
}

void ngrams::kept_top::grew(std::uint32_t index, std::uint64_t count) {
  // Most grams are far behind the top: one comparison tells.
  if (count < min_count) return;
  if (best.size() == size && !ahead({index, count}, best.back())) return;
  std::size_t at;
  if (const auto found = place.find(index); found != place.end()) {
    at = found->second;
    best[at].count = count;
  } else {
    if (best.size() == size) {
      place.erase(best.back().index);
      best.pop_back();
    }
    at = best.size();
    best.push_back({index, count});
    place.emplace(index, static_cast<std::uint32_t>(at));
  }
  // Up past those it now passes.
  while (at > 0 && ahead(best[at], best[at - 1])) {
    std::swap(best[at], best[at - 1]);
    place[best[at].index] = static_cast<std::uint32_t>(at);
    place[best[at - 1].index] = static_cast<std::uint32_t>(at - 1);
    --at;
  }
}

void ngrams::take(const corpus_cut& piece) {
  const auto tokens = piece.tokens();
  // Each token's id among the total's tokens.
  std::vector<word_interner::id>& here = here_;
  here.clear();
  if (piece.worked_out()) {
    here = tokens_.intern_from(piece.words());
    ids_.clear();
    for (const word_interner::id w : piece.ids()) ids_.push_back(here[w]);
  } else {
    intern_tokens(piece, tokens_, ids_, nullptr);
  }
  // The grams that start before the piece and end in it come first: they start before every
  // gram inside it.
  std::vector<recent_token>& joined = joined_;
  joined.assign(recent_.begin(), recent_.end());
  const std::size_t from_before = joined.size();
  for (std::size_t i = 0; i < tokens.size() && i + 1 < n_; ++i) {
    joined.push_back({ids_[i], tokens[i].after_gap || (i == 0 && gap_pending_)});
  }
  std::vector<std::uint32_t>& key = key_;
  key.resize(n_);
  for (std::size_t end = from_before; end < joined.size(); ++end) {
    if (end + 1 < n_) continue;
    const std::size_t start = end + 1 - n_;
    if (start >= from_before) break;
    bool whole = true;
    for (std::size_t k = start + 1; k <= end; ++k) whole = whole && !joined[k].after_gap;
    if (!whole) continue;
    for (std::size_t k = 0; k < n_; ++k) key[k] = joined[start + k].id;
    const std::uint32_t index = grams_.add(key.data());
    counted(index, 1, grams_.at(index).second);
  }
  if (piece.worked_out()) {
    piece.grams().for_each([&](std::span<const std::uint32_t> local, std::uint64_t count) {
      for (std::size_t k = 0; k < n_; ++k) key[k] = here[local[k]];
      const std::uint32_t index = grams_.add(key.data(), count);
      counted(index, count, grams_.at(index).second);
    });
  } else {
    indexes_.clear();
    counts_.clear();
    count_grams(piece, ids_, grams_, &indexes_, &counts_);
    for (std::size_t i = 0; i < indexes_.size(); ++i) counted(indexes_[i], 1, counts_[i]);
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
  if (!keep) {
    for (const auto& [index, count] : count_before_) grams_.set_count(index, count);
    grams_.truncate(grams_before_);
    tokens_.truncate(tokens_before_);
    if (top_.kept) top_.restore();
  }
  start_file();
}

void ngrams::kept_top::restore() {
  best = best_before;
  find_places();
}

void ngrams::kept_top::find_places() {
  place.clear();
  for (std::size_t i = 0; i < best.size(); ++i) {
    place.emplace(best[i].index, static_cast<std::uint32_t>(i));
  }
}

ranking ngrams::rank(std::size_t top, std::uint64_t min_count) {
  // Counts only grow, and a gram's place in the order of first occurrence never changes: once
  // ranked, the top is kept as the grams grow (kept_top::grew), and ranking after each of many
  // small files costs what they added, not the whole table.
  if (!top_.kept || top == 0 || top != top_.size || min_count != top_.min_count) {
    top_ = kept_top{};
    top_.size = top;
    top_.min_count = min_count;
    // With a top, a heap of the best so far (its worst on top); else every gram, sorted.
    std::vector<gram_count>& best = top_.best;
    std::uint32_t index = 0;
    grams_.for_each([&](std::span<const std::uint32_t>, std::uint64_t count) {
      const gram_count g{index++, count};
      if (count < min_count) return;
      if (top == 0 || best.size() < top) {
        best.push_back(g);
        if (top != 0) std::push_heap(best.begin(), best.end(), ahead);
      } else if (ahead(g, best.front())) {
        std::pop_heap(best.begin(), best.end(), ahead);
        best.back() = g;
        std::push_heap(best.begin(), best.end(), ahead);
      }
    });
    std::sort(best.begin(), best.end(), ahead);
    if (top != 0) {
      top_.find_places();
      top_.best_before = best;
      top_.kept = true;
    }
  }
  ranking r;
  r.reserve(top_.best.size());
  std::vector<std::string_view> parts(n_);
  for (const gram_count& g : top_.best) {
    const auto key = grams_.at(g.index).first;
    for (std::size_t k = 0; k < n_; ++k) parts[k] = tokens_.word(key[k]);
    std::string text;
    join_gram(text, parts);
    r.push_back({std::move(text), g.count});
  }
  if (!top_.kept) top_ = kept_top{};
  return r;
}

}  // namespace cipin
