// concordance: every occurrence of a word in its context (KWIC), read from the pieces of each
// file in order, each line handed on as soon as its right context is known.
//
//   cipin::concordance kwic(20, [&](cipin::concordance_line&& line) { write(line); });
//   kwic.start_file(0);  // then each piece of file 0 to kwic.take, in order
//   kwic.end_file();
//
// Threads: one object, one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "analysis/corpus_cut.h"
#include "segment/text_cut.h"

namespace cipin {

struct concordance_line {
  std::size_t file = 0;      // as start_file named it
  std::uint64_t offset = 0;  // the word's first code point, counted from 0 in its file
  std::string left;          // up to `context` code points before the word, line ends and
  std::string word;          // tabs shown as a space
  std::string right;         // up to `context` code points after it, likewise
  // The corpus tokens nearest the word, nearest first: up to kSortTokens before and after it.
  std::vector<std::string> before;
  std::vector<std::string> after;
};

// How far the sorts look: the first, second and third token on a side.
inline constexpr std::size_t kSortTokens = 3;

// shown_context: `text` with each line end ("\r\n", "\r", "\n", U+0085, U+2028, U+2029) and
// each tab, vertical tab or form feed written as one space.
std::string shown_context(std::string_view text);

// by_left, by_right: the orders of the left and right sorts: by the tokens before (after) the
// word, nearest first, compared as code points, a missing token before any; then by place.
bool by_left(const concordance_line& a, const concordance_line& b);
bool by_right(const concordance_line& a, const concordance_line& b);

// A place of a word in a whole text: its bytes (from the text's start, a byte-order mark left
// out) and its first code point.
struct text_hit {
  std::size_t begin = 0;
  std::size_t size = 0;
  std::uint64_t offset = 0;
};

// hits_of: every occurrence of `word` in `text` (one whole text, a byte-order mark at its start
// left out, cut as `choice` decides, as a tally with that choice cuts it): each corpus token
// equal to it, as --kwic finds them, in order. Memory: the hits (24 bytes each) and the cut's
// scratch; O(the cut of the text). Throws std::bad_alloc.
std::vector<text_hit> hits_of(std::string_view text, std::string_view word,
                              const cut_choice& choice = cut_choice());

// line_at: the concordance line of `hit` (from hits_of with the same `text`) with `context`
// code points each side, as the concordance reader shows them, file 0 (no sort tokens).
// O(context). Throws std::bad_alloc.
concordance_line line_at(std::string_view text, const text_hit& hit, std::size_t context);

class concordance : public corpus_reader {
 public:
  // `context`: code points each side; `done`: takes each line, in order of place. Pieces come
  // from corpus_cut with the word as options.hit. With `sort_tokens`, lines carry before and
  // after.
  concordance(std::size_t context, bool sort_tokens, std::function<void(concordance_line&&)> done);

  void start_file(std::size_t file);
  void take(const corpus_cut& piece) override;
  // end_file: the lines still waiting for their right context end at the file's end.
  void end_file();

 private:
  struct waiting {
    concordance_line line;
    std::size_t right_left;  // code points the right context still lacks
    std::size_t after_left;  // tokens `after` still lacks
  };
  void hand_on_done();

  std::size_t context_;
  bool sort_tokens_;
  std::function<void(concordance_line&&)> done_;
  std::size_t file_ = 0;
  std::uint64_t base_ = 0;          // code points of the file before the piece
  std::string carry_;               // its last `context` code points at most
  std::deque<std::string> recent_;  // its last kSortTokens corpus tokens
  std::deque<waiting> waiting_;     // in order of place
};

}  // namespace cipin
