#include "analysis/corpus_cut.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <utility>

#include "model/model.h"
#include "segment/char_class.h"

namespace cipin {

bool is_corpus_token(std::string_view token) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(token.data());
  // Most tokens start with a CJK ideograph of U+4E00..U+9FFF (lead bytes E4 B8 .. E9 BF): a
  // letter, known without a lookup.
  if (token.size() >= 3 &&
      ((bytes[0] == 0xE4 && bytes[1] >= 0xB8) || (bytes[0] >= 0xE5 && bytes[0] <= 0xE9))) {
    return true;
  }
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
    : options_(std::move(options)),
      reader_(reader),
      segmenter_(options_.dictionary ? *options_.dictionary : model::builtin(), options_.user),
      grams_(options_.gram ? options_.gram : 2) {}

bool corpus_cut::guessed(std::string_view token) const {
  // Two Han characters or more.
  return token.size() >= 6 && han_only(token) && !segmenter_.holds(token);
}

void corpus_cut::clear() {
  text_ = {};
  tokens_.clear();
  code_points_ = 0;
  gap_at_end_ = false;
  hits_.clear();
  hit_offsets_.clear();
  ids_.clear();
  words_.truncate(0);
  counts_.clear();
  grams_.clear();
  worked_out_ = false;
}

void corpus_cut::add_words(std::string_view piece) {
  clear();
  text_ = piece;
  // Places in code points are needed for hits only: counted from one hit to the next.
  std::size_t counted = 0;
  std::uint64_t counted_points = 0;
  bool gap = false;
  segmenter_.segment(piece, [&](std::string_view t) {
    const auto begin = static_cast<std::size_t>(t.data() - piece.data());
    if (!is_corpus_token(t)) {
      gap = true;
      return;
    }
    if (!options_.hit.empty() && t == options_.hit) {
      counted_points += cipin::code_points(piece.substr(counted, begin - counted));
      counted = begin;
      hits_.push_back(tokens_.size());
      hit_offsets_.push_back(counted_points);
    }
    tokens_.push_back({begin, t.size(), gap, options_.mark_guessed && guessed(t)});
    gap = false;
  });
  code_points_ = cipin::code_points(piece);
  gap_at_end_ = gap;
  // A counting thread works out what it can; the total's reader does it itself, straight into
  // its own tables, so that nothing is interned twice.
  if (!reader_) {
    if (options_.intern || options_.gram)
      intern_tokens(*this, words_, ids_, options_.intern ? &counts_ : nullptr);
    if (options_.gram) count_grams(*this, ids_, grams_);
    worked_out_ = true;
    return;
  }
  reader_->take(*this);
}

void intern_tokens(const corpus_cut& piece, word_interner& words,
                   std::vector<word_interner::id>& ids, std::vector<std::uint64_t>* counts) {
  const auto tokens = piece.tokens();
  // Kept by the thread from piece to piece, as the token vectors are: pieces are alike.
  thread_local std::vector<std::string_view> views;
  views.clear();
  for (const corpus_cut::token& t : tokens) views.push_back(piece.word(t));
  ids.resize(views.size());
  words.intern_all(views, ids, piece.text());
  if (!counts) return;
  counts->resize(words.size(), 0);
  for (const word_interner::id w : ids) ++(*counts)[w];
}

void count_grams(const corpus_cut& piece, std::span<const word_interner::id> ids, gram_table& table,
                 std::vector<std::uint32_t>* indexes, std::vector<std::uint64_t>* counts) {
  const auto tokens = piece.tokens();
  const std::size_t n = table.n();
  // The grams' starts, handed over a batch at a time.
  constexpr std::size_t kBatch = 1024;
  std::size_t starts[kBatch];
  std::size_t waiting = 0;
  const auto add_waiting = [&] {
    std::uint32_t* out = nullptr;
    std::uint64_t* counted = nullptr;
    if (indexes) {
      indexes->resize(indexes->size() + waiting);
      out = indexes->data() + indexes->size() - waiting;
      counts->resize(counts->size() + waiting);
      counted = counts->data() + counts->size() - waiting;
    }
    table.add_each(ids.data(), std::span(starts, waiting), out, counted);
    waiting = 0;
  };
  std::size_t run = 0;  // tokens ending at i with no gap between them
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    run = tokens[i].after_gap || i == 0 ? 1 : run + 1;
    if (run < n) continue;
    starts[waiting++] = i + 1 - n;
    if (waiting == kBatch) add_waiting();
  }
  add_waiting();
}

void corpus_cut::merge(corpus_cut& later) {
  reader_->take(later);
  later.clear();
}

}  // namespace cipin
