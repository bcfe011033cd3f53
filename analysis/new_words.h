// new_words: words the dictionary lacks, found in the text itself. A word the dictionary does not
// know is cut into pieces (one-character tokens, or shorter words), and its count is lost among
// theirs; here every string that whole tokens of a run make (no whitespace or punctuation
// inside), up to max_length characters, is counted, with what is seen beside it, and the strings
// the dictionary lacks are ranked by how firmly their pieces hold together and how freely the
// text around them varies. A token the HMM guessed (corpus_cut::guessed) is read a character
// at a time: strings may begin and end inside it, since the HMM often misses a word's end by a
// character (找洛|琳娜 for 找|洛琳娜), but none of its characters is counted alone.
//
//   cipin::new_word_counts counts(6);
//   counts.start_file();
//   counts.take(piece);  // corpus_cut pieces of the file, in order (a corpus_reader), then:
//   counts.end_file(true);
//   auto rows = cipin::rank_new_words(counts, judge, {.top = 50, .min_count = 5});
//
// The score of a string w seen c times (c(x): how often x is seen as whole tokens):
//   - cohesion: at each place w could be split into a + b, how much of what a and b are seen is
//     w: c / max(c(a), c(b)). Where the usual cut of w (the boundaries at least half its
//     occurrences have)
//     puts no boundary, a and b are never tokens inside w, so c is added to the larger. The
//     cohesion is the weakest place's over the usual cut's boundaries (1 for one token),
//     weighted 0.7, times the weakest place's over every place, weighted 0.3: a word's pieces
//     seldom occur without each other; a phrase's, and a word with a function character stuck
//     to it (的文件, 这是), often do.
//   - variety: on each side, how many different characters are seen beside w, a run's edge
//     counting as a new one each time, as ln(1 + that number); the smaller side's. A word is
//     used in many places; a fragment of a longer word has the same neighbour nearly always.
//   - likeness: how probable the segmenter's HMM finds w as one word, against its likeliest
//     cut of w: e^(one_word_margin), 1 when it would keep w whole, never below e^-8; 1 for a
//     string with a character outside U+4E00..U+9FD5. Its tables were learnt from text cut by
//     people: a name or a term the dictionary lacks mostly still reads as a word to it, a
//     string that holds a function character (你可以, 使用了, 的文件) as several.
//   - score: cohesion^1.3 × variety × likeness.
// A string seen within one string a piece longer at least 9 times in 10 is a fragment of that
// one, and is left out: the longer one stands for it. The piece is the longer string's first or
// last token, or, when the dictionary does not hold the longer string and its usual cut puts no
// boundary there, its first or last character (the rest of a guessed name); and the longer
// string holds at least 1 in 20 of the piece's occurrences, so that a token seen everywhere
// (的) makes no word before or after it a fragment. Every figure is a sum over occurrences, so
// counts made apart and merged give what counting them together gives (unless a table was
// pruned).
//
// Memory: the strings are counted in a table of at most max_grams entries (about 150 bytes
// each: 2,621,440 of them, about 400 MB, by default; a file being read has a table of its own
// until it joins the total, so twice that at most). When a string would pass that, every string
// seen at most t times is dropped, t the least count that halves the table (pruned_below()
// tells the largest t so far): a string later seen again is counted from then on. The table is
// pruned at the same strings whatever the pieces or threads, so the result does not depend on
// them.
//
// Threads: one object, one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/corpus_cut.h"
#include "count/word_set.h"
#include "segment/text_cut.h"

namespace cipin {

class new_word_table;

class new_word_counts : public corpus_reader {
 public:
  static constexpr unsigned kMaxLength = 8;
  static constexpr std::size_t kDefaultMaxGrams = std::size_t{5} << 19;

  // `max_length`: the longest string counted, in code points, 2..kMaxLength. Throws
  // std::invalid_argument outside that, std::bad_alloc.
  explicit new_word_counts(unsigned max_length = 6, std::size_t max_grams = kDefaultMaxGrams);
  ~new_word_counts() override;
  new_word_counts(new_word_counts&&) noexcept;
  new_word_counts& operator=(new_word_counts&&) noexcept;

  unsigned max_length() const { return max_length_; }

  // cut_options: how the corpus_cut whose pieces this takes must cut: by `dictionary` (null: the
  // built-in one), the HMM's guesses marked. Pieces cut otherwise are counted as if the HMM had
  // guessed no word.
  static corpus_cut_options cut_options(const model* dictionary = nullptr) {
    corpus_cut_options options;
    options.dictionary = dictionary;
    options.mark_guessed = true;
    return options;
  }

  // start_file, take, end_file: a file's pieces in order. Strings never span files; a file's
  // strings join the total only at its good end (end_file(true)); end_file(false) forgets
  // them. take: O(tokens · max_length). Throws std::bad_alloc (the file is then as if it
  // were bad).
  void start_file();
  void take(const corpus_cut& piece) override;
  void end_file(bool keep);

  // add_text: a whole text as one file, cut by `cut` (which this keeps no hold of) as `choice`
  // decides from the text's start (text_cut.h), a byte-order mark dropped.
  void add_text(corpus_cut& cut, const cut_choice& choice, std::string_view text);

  // merge: adds what `other` counted (its files ended) to this total, as if its files had come
  // after this one's; both must have the same max_length (else std::invalid_argument).
  void merge(const new_word_counts& other);

  // serialize, deserialize: the total as bytes, for counts made elsewhere (another process or
  // machine) and merged here. deserialize throws std::invalid_argument for bytes that are not
  // a total of this version, or one damaged on its way (an entry no counting makes: a string
  // longer than its max_length or of no character, cut or seen at an edge more often than seen,
  // a string twice). O(bytes).
  std::string serialize() const;
  static new_word_counts deserialize(std::string_view bytes);

  // strings: how many distinct strings the total holds; pruned_below: the largest count below
  // which strings were dropped (0: none ever were).
  std::size_t strings() const;
  std::uint64_t pruned_below() const;

  const new_word_table& total() const { return *total_; }

 private:
  struct run_token {
    char32_t chars[kMaxLength];
    unsigned length = 0;  // code points; past max_length only first and last are kept
    char32_t first = 0, last = 0;
    // A character of a word the HMM guessed, each such a token of its own here; `joined`: the
    // guessed word goes on from the character before.
    bool guessed = false;
    bool joined = false;
  };
  // end_strings: the strings that end at the run's last token are seen once more, `right`
  // after them (0: the run's edge).
  void end_strings(char32_t right);
  void end_run();

  unsigned max_length_;
  std::size_t max_grams_;
  std::uint64_t pruned_below_ = 0;
  std::unique_ptr<new_word_table> total_;
  std::unique_ptr<new_word_table> file_;  // the file being read
  // The run being read: its last max_length + 1 tokens (a string has at most max_length, and
  // the one before it is its left neighbour).
  std::vector<run_token> run_;
  bool gap_pending_ = false;  // the last piece ended with whitespace or punctuation
};

// new_word: one row of the ranking.
struct new_word {
  std::string word;
  std::uint64_t count = 0;
  double cohesion = 0;
  double left_variety = 0;
  double right_variety = 0;
  double likeness = 1;
  double score = 0;
};

// new_word_judge: what decides that a string is no new word.
struct new_word_judge {
  // held: whether the dictionary in use (with its user words) holds the word.
  std::function<bool(std::string_view word)> held;
  // stop: whether a token is a stop word; null for none.
  std::function<bool(std::string_view token)> stop;
  // one_word: how the segmenter's HMM reads the word, as one_word_margin (segment/hmm.h): 0
  // when it would keep it whole, less the likelier it cuts it; null for 0 always.
  std::function<double(std::string_view word)> one_word;
};

// dictionary_judge: the judge of a corpus cut as `choice` says. A string is held when the
// dictionary every text is cut by (with the user's words beside it) holds it as written, or,
// where texts may be cut converted, its conversion (with the converted user words); a token is
// a stop word when `stop_words` (null: none) holds it as written or converted. one_word is the
// margin of the model the texts are cut by, for the word as they are cut (converted where they
// may be), when that is Han characters (U+4E00..U+9FD5) only; 0 for any other. `choice` and
// `stop_words` must outlive the judge.
new_word_judge dictionary_judge(const cut_choice& choice, const word_set* stop_words);

struct new_word_options {
  std::size_t top = 50;  // 0: every one
  std::uint64_t min_count = 5;
};

// rank_new_words: the strings of `counts` seen at least min_count times, of two characters or
// more, holding a Han character, no fragment, that judge.held refuses and whose usual cut
// neither begins nor ends with a stop word; highest score first, then the higher count, then
// the string's bytes. O(strings · max_length²). Throws std::bad_alloc.
std::vector<new_word> rank_new_words(const new_word_counts& counts, const new_word_judge& judge,
                                     const new_word_options& options);

}  // namespace cipin
