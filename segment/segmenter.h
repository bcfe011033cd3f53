// segmenter: cuts Chinese text (with other scripts mixed in) into tokens by the dictionary and
// HMM method, in precise mode with words missing from the dictionary recognised.
//
//   cipin::segmenter seg;  // the built-in model
//   seg.segment("我来到北京清华大学", [](std::string_view token) { ... });
//   // 我 / 来到 / 北京 / 清华大学
//
// Threads: a segmenter holds scratch for the call it runs, so each thread needs its own; the
// model it reads may be shared by any number of them.
//
// The tokens of a text are non-empty, never overlap, come in text order and concatenate to
// exactly the text. A character is a code point. How a text is cut:
//  1. Maximal runs of block characters (char_class.h) form blocks; every other character,
//     whitespace and line breaks included, is a token of its own.
//  2. In a block, the route of greatest total weight through the dictionary's words is taken
//     (a word weighs ln(f) - ln(T); a character that is no word weighs -ln(T)); on an exact tie
//     the longer word wins.
//  3. Each word of two or more characters on the route is a token. Consecutive one-character
//     steps gather: one alone is a token; if together they spell a dictionary word, each is a
//     token; otherwise Han runs among them are cut by the HMM (hmm.h), and between those every
//     match of  W+(\.D+)?%?  (W a word character, D a decimal digit) is a token and every other
//     character a token of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/model.h"
#include "segment/char_class.h"
#include "segment/kept_phrases.h"
#include "segment/pos_hmm.h"
#include "segment/script_converter.h"
#include "segment/sink.h"
#include "segment/user_words.h"

namespace cipin {

// The modes of the reference segmenter's own cut (segmenter::segment_as_reference): precise
// with the HMM for words the dictionary lacks, precise without it, and full (every dictionary
// word the text holds, overlapping).
enum class cut_mode : std::uint8_t { precise, precise_no_hmm, full };

class segmenter {
 public:
  // The model, and `user` when given (words added to the model's, user_words.h), must outlive
  // the segmenter; no word may be added to `user` while it segments.
  explicit segmenter(const model& m = model::builtin(), const user_words* user = nullptr);

  // segment: calls `sink` with every token of `text`, in order; each is a view into `text`.
  // `text` should be UTF-8; an ill-formed sequence becomes a token of its own (never part of a
  // word) so that the tokens still concatenate to the input.
  // Cost: linear in the text (the dictionary's longest word bounds each lookup). Scratch memory:
  // 3 bytes per character of the longest block, 1 more per character of the longest run the HMM
  // cuts (up to twice that while the buffers grow), kept for later calls. Throws std::bad_alloc
  // when that scratch cannot be had; the tokens given to `sink` before then stand.
  void segment(std::string_view text, token_sink sink);

  // segment: the tokens of `text`, as views into it.
  std::vector<std::string_view> segment(std::string_view text);

  // segment_words: calls `sink` with the tokens of `text` that are words, those of more than one
  // code point (count_rule.h, is_one_code_point), in order, exactly as segment gives them; the
  // tokens of one code point, most of a text's, are passed over without a call. Cost, scratch and
  // errors as segment's.
  void segment_words(std::string_view text, token_sink sink);

  // segment_tagged: calls `sink` with every token of `text` and its part of speech, in order,
  // as the reference tagger cuts and tags. The model must have the tagging tables
  // (model::pos_state_count() > 0). The cut differs from segment's in three ways: '%' and '-'
  // are not block characters; a gathered run that spells no word is cut by the tagging HMM
  // (pos_hmm.h) in its Han runs, and between them into runs of '.' and decimal digits (tagged
  // "m"), runs of word characters that begin with a letter ("eng") and runs of other
  // characters ("x"); a user word added with frequency 0 is not cut into characters. Tags: a
  // word on the route, or a character alone, takes the tag the user gave it, else the
  // dictionary's, else "x"; a character outside blocks is "x". The views stay valid while the
  // model and the user words live. Cost, scratch and errors as segment's, plus the tagging
  // HMM's (pos_hmm.h) and one walk of the trie a token.
  void segment_tagged(std::string_view text, tagged_sink sink);

  // segment_as_reference: calls `sink` with the tokens of `text` (well-formed UTF-8) exactly as
  // the reference segmenter's cut gives them in `mode`, for callers that must reproduce its
  // token stream; counting keeps to segment's rules. The differences from segment:
  //  - Blocks hold only U+4E00..U+9FD5 and the ASCII block characters; every other character is
  //    a token of its own but "\r\n", which is one.
  //  - precise: between Han runs in a gathered run, what the  W+(\.D+)?%?  matches leave is one
  //    token, not a token a character (W and D ASCII).
  //  - precise_no_hmm: one-character steps of the route are tokens, but consecutive ASCII letters
  //    and digits among them are one.
  //  - full: at each character of a block, every dictionary word starting there (of two or more
  //    characters, or the character itself where it starts no longer word and no earlier word
  //    covers it), with runs of ASCII letters and digits gathered; outside blocks, whitespace
  //    characters (Python's \s) and "\r\n" are tokens and each stretch between them is one,
  //    the empty stretches between neighbours included: here alone a token may be empty, and
  //    tokens overlap. A gathered run is built from the words it joins, which need not adjoin
  //    in the text (as the text spells them, when it is cut converted): it is a view into the
  //    segmenter, valid until `sink` returns; every other token is a view into `text`.
  // An ill-formed sequence is a token of its own, as in segment. Cost and errors as segment's;
  // full mode walks the tries once from every character.
  void segment_as_reference(std::string_view text, cut_mode mode, token_sink sink);

  // tag_as_reference: as segment_tagged, but with the reference tagger's blocks (U+4E00..U+9FD5
  // and the ASCII block characters but '%' and '-'; "\r\n" is one token, "x"), and without
  // the HMM when `hmm` is false: then a one-character step that is an ASCII letter or digit
  // joins its neighbours of the kind in one token tagged "eng", and every other step is tagged
  // as a word. Cost and errors as segment_tagged's.
  void tag_as_reference(std::string_view text, bool hmm, tagged_sink sink);

  // set_conversion: from the next call on, each text is cut as `converter` converts it (null:
  // as it stands), with `user`'s words beside the model's (null: none) in place of those given
  // before, and every token is still a view into the text given: the span of it that the
  // converted token covers. Tags are those of the converted tokens. With `kept` (null: none),
  // every call finds its phrases first (kept_phrases.h) in the text as it is cut (converted or
  // not), and cuts each stretch between them as a text of its own; a phrase is one token, tagged
  // as it was kept, and counts as a word (segment_words) when it is more than one code point.
  // All must outlive their use; the converter's, the user words' and the phrases' scripts should
  // agree (added as converted). Cost: a conversion of each text (script_converter.h); a text it
  // leaves as it is costs no more; phrases cost a few instructions a byte where none starts.
  void set_conversion(const script_converter* converter, const user_words* user,
                      const kept_phrases* kept = nullptr);

  // holds: whether `word` (UTF-8), converted on its own where texts are cut converted, is one of
  // the words this cuts by: the model's, the user's (any entry) or a kept phrase. A token of
  // two characters or more that none holds is the HMM's guess. O(word), and a conversion of it
  // when texts are cut converted.
  bool holds(std::string_view word) const;

 private:
  // converts: whether the converter changes `text`, whose conversion is then in converted_.
  bool converts(std::string_view text);
  void cut(std::string_view text, token_sink sink);
  // run_as_is: run() on `text` as it stands, with the user's words and kept phrases when there
  // are any.
  void run_as_is(std::string_view text, token_sink sink);
  void tag_as_is(std::string_view text, tagged_sink sink);
  template <bool kUser, bool kKept>
  void run(std::string_view text, token_sink sink);
  // keep_phrase: gives a kept phrase, one token, as the call in progress asks.
  void keep_phrase(std::string_view phrase, std::string_view tag, token_sink sink);
  void cut_block(std::string_view block, token_sink sink);
  void cut_buffer(std::string_view singles, std::size_t begin, std::size_t end, token_sink sink);
  void cut_between_han(std::string_view text, token_sink sink) const;
  bool spells_word(std::size_t begin, std::size_t end) const;
  // spells_user_word: 1 or 0 when characters begin..end were added as a user word (with a
  // frequency above 0 or not), -1 when they were not.
  int spells_user_word(std::size_t begin, std::size_t end) const;
  // route: the best route from each character of the block to its end (best_, steps_), each
  // model word weighing weight(node) and a character that is no word `unknown_weight`; with
  // kUser, starts where a user word may begin take best_from.
  template <bool kUser, class Weight>
  void route(std::size_t n, std::size_t ring_mask, std::size_t longest, double unknown_weight,
             Weight weight);
  // best_from: the best route from character i of the block with the user's words and the
  // model's side by side, its weight, and its first step in `step`.
  double best_from(std::size_t i, std::size_t n, std::size_t ring_mask, std::size_t longest,
                   std::size_t& step) const;

  // char_class.h with ASCII answered inline from its table, for the per-character loops; the
  // reference's blocks hold no other characters than Han and ASCII.
  bool is_block(UChar32 c) const {
    return c >= 0 && c < 128 ? (ascii_[c] & kBlockBit) != 0
                             : is_han(c) || (!reference_ && is_block_char(c));
  }
  bool is_word(UChar32 c) const {
    return c >= 0 && c < 128 ? (ascii_[c] & kWordBit) != 0 : is_word_char(c);
  }
  bool is_digit(UChar32 c) const {
    return c >= 0 && c < 128 ? (ascii_[c] & kDigitBit) != 0 : is_decimal_digit(c);
  }
  bool is_ascii_alnum(std::uint8_t byte) const {
    return byte < 128 && (ascii_[byte] & (kWordBit | kBlockBit)) == (kWordBit | kBlockBit);
  }
  // block_at: whether the character at byte `at` of `text` is a block character (false at the end).
  bool block_at(std::string_view text, std::size_t at) const;

  const model* model_;
  const user_words* user_;
  const kept_phrases* kept_ = nullptr;
  const script_converter* converter_ = nullptr;
  converted_text converted_;
  // While a converted text is cut: its conversion, for the runs full mode builds.
  const converted_text* converted_run_ = nullptr;
  const std::uint8_t* ascii_;
  bool words_only_ = false;  // the call is segment_words
  // The call is segment_as_reference or tag_as_reference, in mode_.
  bool reference_ = false;
  cut_mode mode_ = cut_mode::precise;
  // as_reference: calls `run` with reference_ and mode_ set, and both back however it ends.
  template <class Run>
  void as_reference(cut_mode mode, Run run);
  // reference_gap: the tokens of a stretch of text between blocks, as the reference cuts it.
  void reference_gap(std::string_view gap, token_sink sink) const;
  // cut_all_block, walk_no_hmm: the current block cut in full mode; its route walked without
  // the HMM.
  void cut_all_block(std::string_view block, token_sink sink);
  void walk_no_hmm(std::string_view block, token_sink sink);
  // word_ends: the last characters of the words (frequency above 0) that start at character i
  // of the block, shortest first, in `ends`.
  void word_ends(std::size_t i, std::size_t n, std::vector<std::size_t>& ends) const;
  std::vector<std::size_t> ends_, char_at_;
  std::string english_;
  // The call is segment_tagged: tokens go to *tagged_, and the ASCII classes are tagging_ascii_.
  const tagged_sink* tagged_ = nullptr;
  std::uint8_t tagging_ascii_[128];
  // tag_of: the tag of `word`: the user's, else that of the model's `node` (kNoNode for none),
  // else "x"; of the word spelt by the block's characters begin..end.
  std::string_view tag_of(std::string_view word, model::node_id node) const;
  std::string_view tag_of(std::string_view word, std::size_t begin, std::size_t end) const;
  void tag_buffer(std::string_view singles, std::size_t begin, std::size_t end);
  // tag_of_char: the tag of a one-character word.
  std::string_view tag_of_char(std::string_view character) const;
  void tag_between_han(std::string_view text) const;
  pos_hmm_scratch pos_scratch_;
  // Scratch for the current block, by character: its trie symbol and the length of the route's
  // step from it. The characters themselves are read again from the text, which every block
  // character holds in well-formed UTF-8.
  std::vector<std::uint16_t> symbols_;
  std::vector<std::int32_t> codes_;  // the block's code points, kept only with user words
  std::vector<std::uint8_t> steps_;
  // A step longer than kLongestByteStep (a user's word only) is kLongStep in steps_, and its
  // length here by the character it starts from.
  static constexpr std::size_t kLongestByteStep = 255;
  static constexpr std::uint8_t kLongStep = 0;
  std::unordered_map<std::size_t, std::size_t> long_steps_;
  // The best weight from a character to the block's end is needed only for the next
  // max_word_length() characters, so it lives in a ring of that many (rounded up to a power of 2).
  std::vector<double> best_;
  std::vector<std::uint8_t> hmm_scratch_;
};

}  // namespace cipin
