// search_grams: the reference's search cut (cut_for_search, tokenize in search mode) over the
// tokens of its precise cut: before each token of more than two characters come its two- and
// then (past three) its three-character pieces that are words, each with its place.
//
//   cipin::search_grams search(words, true);
//   seg.segment_as_reference(text, cipin::cut_mode::precise, [&](std::string_view token) {
//     search.add(token, [&](std::string_view word, std::uint64_t start, std::uint64_t end) {...});
//   });
//
// Threads: one object, one thread at a time; the user words may be shared.
#pragma once

#include <unicode/umachine.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "segment/sink.h"
#include "segment/user_words.h"

namespace cipin {

// A token of the search cut and its place: its first code point and the one after its last,
// counted from the text's start.
using spanned_sink = sink<std::string_view, std::uint64_t, std::uint64_t>;

class search_grams {
 public:
  // `words` (and the model it was made with) must outlive the object. Without `grams`, each token
  // is passed on alone, with its place (tokenize in default mode). `start`: the place of the
  // first token.
  search_grams(const user_words& words, bool grams, std::uint64_t start = 0)
      : words_(&words), grams_(grams), start_(start) {}

  // add: the next token of the precise cut (well-formed UTF-8); calls `out` with its pieces that
  // are words, if any, then with the token itself. A piece is a word as the reference's FREQ
  // finds it: of frequency above 0, the user's frequency deciding for a word they added. O(length
  // of the token), both tries walked from each character. Throws std::bad_alloc.
  void add(std::string_view token, spanned_sink out);

  // The place after the last token added.
  std::uint64_t position() const { return start_; }

 private:
  // gram_words: for each start i of chars_, whether chars i..i+1 (bit 1) and i..i+2 (bit 2) are
  // words.
  void gram_words();

  const user_words* words_;
  bool grams_;
  std::uint64_t start_;
  std::vector<UChar32> chars_;
  std::vector<std::size_t> at_;  // byte offset of each character of the token, and its end
  std::vector<std::uint8_t> is_word_;
};

}  // namespace cipin
