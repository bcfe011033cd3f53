// corpus_cut: one piece of a file cut into the tokens corpus analysis reads — the segmenter's
// tokens that hold a letter or a number of any script — with what each analysis needs of them
// worked out on the thread that cut the piece. parallel_pieces<corpus_cut> cuts pieces on many
// threads and hands each, in text order, to the corpus_reader given to the total.
//
//   cipin::corpus_cut total(options, &reader);
//   cipin::parallel_pieces<cipin::corpus_cut> cutter(threads, [&] { return corpus_cut(options); });
//   cutter.add(piece, total);  // ...each piece of the file, then:
//   cutter.flush(total);
//
// Threads: one object, one thread at a time.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/internal/gram_table.h"
#include "count/word_interner.h"
#include "segment/segmenter.h"
#include "segment/user_words.h"

namespace cipin {

// is_corpus_token: whether `token` holds a letter or a number (general categories L and N) of
// any script; whitespace and punctuation tokens hold neither.
bool is_corpus_token(std::string_view token);

// code_points: how many code points the well-formed UTF-8 `text` holds.
std::uint64_t code_points(std::string_view text);

// What the cutting threads work out besides the tokens.
struct corpus_cut_options {
  const user_words* user = nullptr;   // cut beside the dictionary's words; must outlive the cut
  std::string hit;                    // "" for none: the tokens equal to it are noted
  bool intern = false;                // give each token an id, and count the ids
  unsigned gram = 0;                  // 0 for none: count the n-grams of so many tokens
  const model* dictionary = nullptr;  // the model cut by, null for the built-in one
  bool mark_guessed = false;          // note which tokens are the HMM's guesses
};

class corpus_cut;

// corpus_reader: takes the pieces of the text in order.
class corpus_reader {
 public:
  virtual ~corpus_reader() = default;
  // take: the next piece, after every piece before it; valid only during the call. Throws
  // std::bad_alloc.
  virtual void take(const corpus_cut& piece) = 0;
};

class corpus_cut {
 public:
  // A token kept: its bytes in text(), and whether whitespace or punctuation came between it
  // and the token kept before it in the piece (or before it at all, for the first).
  struct token {
    std::size_t begin;
    std::size_t size;
    bool after_gap;
    bool guessed = false;  // with options.mark_guessed: see guessed() below
  };

  // `reader`: null for a cut made for a counting thread; else the total, which hands each piece
  // to it.
  explicit corpus_cut(corpus_cut_options options = {}, corpus_reader* reader = nullptr);

  // add_words: cuts `piece` (UTF-8 ending between blocks, as parallel_pieces hands it out) and,
  // when this cut has a reader, gives it to the reader at once. Throws std::bad_alloc.
  void add_words(std::string_view piece);
  // merge: gives `later` (cut on another thread) to the reader, then clears it.
  void merge(corpus_cut& later);
  void clear();

  // set_conversion: as segmenter::set_conversion.
  void set_conversion(const script_converter* converter, const user_words* user,
                      const kept_phrases* kept = nullptr) {
    segmenter_.set_conversion(converter, user, kept);
  }

  // guessed: whether `token` (one this cut made) is a word the HMM guessed: two Han characters
  // or more (U+4E00..U+9FD5) that neither the dictionary nor the user's words nor their kept
  // phrases hold, as the token was cut (converted, where the text is). The HMM joins characters
  // the dictionary left alone, and its guess of where a word ends is often a character off.
  // O(token), and a conversion of the token when the text is cut converted.
  bool guessed(std::string_view token) const;

  std::string_view text() const { return text_; }
  std::span<const token> tokens() const { return tokens_; }
  std::string_view word(const token& t) const { return text_.substr(t.begin, t.size); }
  std::uint64_t code_points() const { return code_points_; }
  // gap_at_end: whether whitespace or punctuation follows the last token kept.
  bool gap_at_end() const { return gap_at_end_; }
  // hits: the indexes of the tokens equal to options.hit, in order; hit_offsets: the place of
  // each in code points from the piece's start.
  std::span<const std::size_t> hits() const { return hits_; }
  std::span<const std::uint64_t> hit_offsets() const { return hit_offsets_; }
  // worked_out: whether the cutting thread worked out the ids and grams below (a cut made for a
  // counting thread does; the total hands its pieces to its reader as they are, for the reader
  // to intern into its own tables with intern_tokens and count_grams).
  bool worked_out() const { return worked_out_; }
  // With options.intern: each token's id (ids[i] for tokens()[i]) among words(), and counts by
  // id; ids in order of first occurrence in the piece.
  std::span<const word_interner::id> ids() const { return ids_; }
  const word_interner& words() const { return words_; }
  std::span<const std::uint64_t> counts() const { return counts_; }
  // With options.gram: the n-grams lying wholly in the piece, of the ids() of their tokens, in
  // order of first occurrence (ids() and words() are worked out too).
  const gram_table& grams() const { return grams_; }

 private:
  corpus_cut_options options_;
  corpus_reader* reader_;
  segmenter segmenter_;
  std::string_view text_;
  std::vector<token> tokens_;
  std::uint64_t code_points_ = 0;
  bool gap_at_end_ = false;
  bool worked_out_ = false;
  std::vector<std::size_t> hits_;
  std::vector<std::uint64_t> hit_offsets_;
  std::vector<word_interner::id> ids_;
  word_interner words_;
  std::vector<std::uint64_t> counts_;
  gram_table grams_;
};

// intern_tokens: interns the tokens of `piece` into `words`, each token's id into ids[i], and,
// when `counts` is given, counts each id there (grown to words.size()). Throws std::bad_alloc.
void intern_tokens(const corpus_cut& piece, word_interner& words,
                   std::vector<word_interner::id>& ids, std::vector<std::uint64_t>* counts);

// count_grams: adds to `table` each gram of table.n() tokens lying wholly in `piece` with no gap
// inside, in order of start, token i standing as ids[i]; with `indexes` and `counts`, appends
// there the index in `table` of each gram added and its count then. Throws std::bad_alloc.
void count_grams(const corpus_cut& piece, std::span<const word_interner::id> ids, gram_table& table,
                 std::vector<std::uint32_t>* indexes = nullptr,
                 std::vector<std::uint64_t>* counts = nullptr);

// join_gram: appends the n-gram of `words` to `out`, one space between each two.
void join_gram(std::string& out, std::span<const std::string_view> words);

}  // namespace cipin
