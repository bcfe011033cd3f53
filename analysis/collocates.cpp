/*
 * Counts the words in the windows around a node word and ranks them by an association measure.
 * Each file is counted in tables of its own, which are merged into the total or dropped when the
 * file ends, so a file that fails halfway leaves the total untouched. Windows may cross pieces:
 * the last tokens seen serve the left side of later hits, and unfinished right sides wait for the
 * next piece. Pieces must therefore come in text order.
 */
#include "analysis/collocates.h"

#include <algorithm>
#include <utility>

namespace cipin {

collocates::collocates(std::string node, std::size_t left, std::size_t right)
    : node_(std::move(node)), left_(left), right_(right) {}

void collocates::start_file() {
  file_words_.truncate(0);
  file_counts_.clear();
  file_observed_.clear();
  file_places_ = 0;
  recent_.clear();
  open_.clear();
}

void collocates::take(const corpus_cut& piece) {
  // Each token's id among the file's words.
  if (piece.worked_out()) {
    // here[w] is the file's id for the piece's id w, so counts are added once per distinct word
    // and only the id list is walked token by token.
    const std::vector<word_interner::id> here = file_words_.intern_from(piece.words());
    file_counts_.resize(file_words_.size(), 0);
    const auto piece_counts = piece.counts();
    for (std::size_t w = 0; w < piece_counts.size(); ++w) {
      file_counts_[here[w]] += piece_counts[w];
    }
    ids_.clear();
    for (const word_interner::id w : piece.ids()) ids_.push_back(here[w]);
  } else {
    intern_tokens(piece, file_words_, ids_, &file_counts_);
  }
  file_observed_.resize(file_words_.size(), 0);
  const std::vector<word_interner::id>& ids = ids_;
  const std::size_t n = ids.size();
  // Windows opened in earlier pieces take their right side from the start of this one.
  for (open_window& o : open_) {
    // With right_ = 5, a hit followed by 2 tokens in its piece still lacks 3; a next piece of 2
    // tokens leaves 1 to take.
    const std::size_t take = std::min(o.right_left, n);
    for (std::size_t i = 0; i < take; ++i) see(ids[i]);
    o.right_left -= take;
  }
  std::erase_if(open_, [](const open_window& o) { return o.right_left == 0; });
  for (const std::size_t h : piece.hits()) {
    // With h = 1 and left_ = 3, k = 1 reads ids[0], and k = 2 and 3 read the last and the last but
    // one of recent_.
    for (std::size_t k = 1; k <= left_; ++k) {
      if (k <= h) {
        see(ids[h - k]);
      } else if (k - h <= recent_.size()) {
        see(recent_[recent_.size() - (k - h)]);
      } else {
        break;
      }
    }
    const std::size_t after = std::min(right_, n - 1 - h);
    for (std::size_t k = 1; k <= after; ++k) see(ids[h + k]);
    if (after < right_) open_.push_back({right_ - after});
  }
  // This must follow the hits, which need recent_ to end just before this piece. A piece shorter
  // than left_ leaves some older tokens in place.
  for (std::size_t i = n - std::min(n, left_); i < n; ++i) recent_.push_back(ids[i]);
  while (recent_.size() > left_) recent_.pop_front();
}

void collocates::end_file(bool keep) {
  if (keep && words_.size() == 0) {
    // The first file kept: its words are the total's as they stand.
    std::swap(words_, file_words_);
    counts_.swap(file_counts_);
    observed_.swap(file_observed_);
    for (const std::uint64_t c : counts_) tokens_ += c;
    places_ += file_places_;
  } else if (keep) {
    const std::vector<word_interner::id> ids = words_.intern_from(file_words_);
    counts_.resize(words_.size(), 0);
    observed_.resize(words_.size(), 0);
    for (std::size_t w = 0; w < ids.size(); ++w) {
      counts_[ids[w]] += file_counts_[w];
      observed_[ids[w]] += file_observed_[w];
      tokens_ += file_counts_[w];
    }
    places_ += file_places_;
  }
  start_file();
}

std::vector<collocate_row> collocates::rank(association measure, std::uint64_t min_count,
                                            std::size_t top) const {
  std::uint64_t node_frequency = 0;
  struct scored {
    word_interner::id id;
    double score;
  };
  std::vector<scored> found;
  // Dice needs the node's own frequency, so it is found before any scoring; it stays 0 when the
  // node never occurred.
  for (word_interner::id w = 0; w < words_.size(); ++w) {
    if (words_.word(w) == node_) node_frequency = counts_[w];
  }
  for (word_interner::id w = 0; w < words_.size(); ++w) {
    // The second test holds even for a min_count of 0, as the scores need o to be at least 1.
    if (observed_[w] < min_count || observed_[w] == 0) continue;
    found.push_back({w, collocation_score(measure, observed_[w], places_, node_frequency,
                                          counts_[w], tokens_)});
  }
  const auto before = [&](const scored& a, const scored& b) {
    if (a.score != b.score) return a.score > b.score;
    if (observed_[a.id] != observed_[b.id]) return observed_[a.id] > observed_[b.id];
    return a.id < b.id;
  };
  const std::size_t keep = top == 0 ? found.size() : std::min(top, found.size());
  std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(keep), found.end(),
                    before);
  std::vector<collocate_row> rows;
  rows.reserve(keep);
  for (std::size_t i = 0; i < keep; ++i) {
    const word_interner::id w = found[i].id;
    rows.push_back({std::string(words_.word(w)), observed_[w], counts_[w], found[i].score});
  }
  return rows;
}

}  // namespace cipin
