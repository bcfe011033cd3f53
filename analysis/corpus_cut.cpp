#include "analysis/corpus_cut.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <utility>

#include "model/model.h"

namespace cipin {

bool is_corpus_token(std::string_view token) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(token.data());
  const auto length = static_cast<std::int32_t>(token.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) continue;
    if (c < 0x80) {
      if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) return true;
      continue;
    }
    if ((U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0) return true;
  }
  return false;
}

std::uint64_t code_points(std::string_view text) {
  std::uint64_t n = 0;
  // Every code point has one byte that is not a continuation byte (10xxxxxx).
  for (const char c : text) n += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

void join_gram(std::string& out, std::span<const std::string_view> words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) out.push_back(' ');
    out.append(words[i]);
  }
}

corpus_cut::corpus_cut(corpus_cut_options options, corpus_reader* reader)
    : options_(std::move(options)), reader_(reader), segmenter_(model::builtin(), options_.user) {}

void corpus_cut::clear() {
  text_ = {};
  tokens_.clear();
  code_points_ = 0;
  gap_at_end_ = false;
  hits_.clear();
  ids_.clear();
  words_.truncate(0);
  counts_.clear();
  grams_.truncate(0);
  gram_counts_.clear();
}

void corpus_cut::add_words(std::string_view piece) {
  clear();
  text_ = piece;
  std::size_t done = 0;  // bytes of the piece whose code points are counted
  bool gap = false;
  segmenter_.segment(piece, [&](std::string_view t) {
    const auto begin = static_cast<std::size_t>(t.data() - piece.data());
    code_points_ += cipin::code_points(piece.substr(done, begin - done));
    const std::uint64_t offset = code_points_;
    code_points_ += cipin::code_points(t);
    done = begin + t.size();
    if (!is_corpus_token(t)) {
      gap = true;
      return;
    }
    if (!options_.hit.empty() && t == options_.hit) {
      hits_.push_back(static_cast<std::uint32_t>(tokens_.size()));
    }
    tokens_.push_back(
        {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(t.size()), offset, gap});
    gap = false;
  });
  code_points_ += cipin::code_points(piece.substr(done));
  gap_at_end_ = gap;
  if (options_.intern) {
    std::vector<std::string_view> views;
    views.reserve(tokens_.size());
    for (const token& t : tokens_) views.push_back(word(t));
    ids_.resize(views.size());
    words_.intern_all(views, ids_, text_);
    counts_.assign(words_.size(), 0);
    for (const word_interner::id w : ids_) ++counts_[w];
  }
  if (options_.gram) count_grams();
  if (reader_) reader_->take(*this);
}

void corpus_cut::count_grams() {
  const std::size_t n = options_.gram;
  // Grams are joined into `gram_` a batch at a time, then interned together.
  constexpr std::size_t kBatch = 512;
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // in gram_
  std::vector<std::string_view> views;
  std::vector<word_interner::id> ids(kBatch);
  std::vector<std::string_view> parts(n);
  const auto intern_batch = [&] {
    views.clear();
    for (const auto& [b, size] : spans) views.emplace_back(gram_.data() + b, size);
    grams_.intern_all(views, std::span(ids).first(views.size()));
    gram_counts_.resize(grams_.size(), 0);
    for (std::size_t i = 0; i < views.size(); ++i) ++gram_counts_[ids[i]];
    spans.clear();
    gram_.clear();
  };
  std::size_t run = 0;  // tokens ending at i with no gap between them
  for (std::size_t i = 0; i < tokens_.size(); ++i) {
    run = tokens_[i].after_gap || i == 0 ? 1 : run + 1;
    if (run < n) continue;
    for (std::size_t k = 0; k < n; ++k) parts[k] = word(tokens_[i + 1 - n + k]);
    const std::size_t begin = gram_.size();
    join_gram(gram_, parts);
    spans.emplace_back(begin, gram_.size() - begin);
    if (spans.size() == kBatch) intern_batch();
  }
  if (!spans.empty()) intern_batch();
}

void corpus_cut::merge(corpus_cut& later) {
  reader_->take(later);
  later.clear();
}

}  // namespace cipin
