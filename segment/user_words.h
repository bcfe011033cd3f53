// user_words: words a user adds to the built-in dictionary, beside the model: an overlay that
// the segmenter's walk consults, with every weight taken against the new total. The model itself
// is not changed or compiled again.
//
//   cipin::user_words names;
//   names.add("诸葛孔明", std::nullopt, "nr");  // a frequency that lets the word be cut out
//   names.add("孔明", 5, "");                   // this frequency, in place of the dictionary's
//   cipin::segmenter seg(cipin::model::builtin(), &names);
//
// The semantics are those of the reference segmenter's add_word: a given frequency replaces the
// word's own and is added to the total T (the old one is not taken off); a missing one is the
// frequency that makes the word's weight beat its cut without the HMM (suggested_frequency);
// every prefix of the word becomes a place the walk goes on from; frequency 0 makes the word no
// word, and when the HMM finds it, it is cut into characters.
//
// Threads: add from one thread; once the words are added, any number of segmenters on any
// threads may read the same user_words.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/model.h"
#include "segment/key_table.h"

namespace cipin {

class user_words {
 public:
  using node_id = std::uint32_t;
  static constexpr node_id kRoot = 0;
  static constexpr node_id kNoNode = 0xFFFFFFFF;
  static constexpr node_id kEntryBit = 0x80000000;

  // The model must outlive the user words. Throws std::bad_alloc.
  explicit user_words(const model& m = model::builtin());

  // add: adds `word` (well-formed UTF-8) with `frequency`, or with suggested_frequency(word)
  // when it has none, and `tag` ("" for none); returns the frequency it got. Throws
  // std::invalid_argument for an empty word, std::overflow_error when the total would pass 2^63,
  // std::bad_alloc. Amortised O(length of the word), and a cut of the word without the HMM when
  // the frequency is missing.
  std::uint64_t add(std::string_view word, std::optional<std::uint64_t> frequency,
                    std::string_view tag);

  // suggested_frequency: max(int(P · T) + 1, F), P the product of f/T over the pieces of the
  // word cut without the HMM (f the piece's frequency: 0 for a prefix, 1 when it is none), F the
  // word's own frequency (1 when it has none); all as the reference computes them, in doubles.
  // O(n · k) for a word of n characters whose fragments are words or prefixes of words up to k
  // characters long: both tries are walked from each character once.
  std::uint64_t suggested_frequency(std::string_view word) const;

  // frequency: the word's frequency now, 0 for a prefix only, nullopt when it is neither.
  std::optional<std::uint64_t> frequency(std::string_view word) const;

  // tag: the tag given with the word, "" when none was.
  std::string_view tag(std::string_view word) const;

  bool empty() const { return entries_ == 0; }
  std::uint64_t total() const { return total_; }

  // For the segmenter's walk. A node of the user trie spells a user word or a prefix of one;
  // whether it was added as a word is a bit of its id, so a walk reads no node record until it
  // meets one that was.
  node_id child(node_id node, std::int32_t code_point) const {
    if (node == kRoot && code_point >= 0 && code_point < 0x10000) {
      const node_id first = first_.get()[code_point];
      return first == 0 ? kNoNode : first;
    }
    return edges_.find(key(node & ~kEntryBit, code_point), kNoNode);
  }
  // may_start_at: whether a word added may begin at `codes` (the text's code points from there,
  // at least four readable, -1 past a block's end): false only where none does, so the walk of
  // the model alone decides there. The table of first characters tells one-character words; a
  // table of bits, hashed, tells the first two, three or four characters of longer words (with
  // their length, 4 for four or more), so a text that holds a word's first characters and goes
  // on otherwise, as a list of terms built on common words makes it, walks no user trie. At most
  // four look-ups in 768 KiB.
  bool may_start_at(const std::int32_t* codes) const {
    const std::int32_t first = codes[0];
    const node_id n = child(kRoot, first);
    if (n == kNoNode) return false;
    if (n & kEntryBit) return true;
    std::uint64_t h = start_hash(start_hash(kStartSeed, first), codes[1]);
    for (std::uint32_t length = 2;; ++length) {
      if (start_bit_set(h, length)) return true;
      if (length == kStartPrefix) return false;
      h = start_hash(h, codes[length]);
    }
  }

  // has_entry: whether the path to `node` was added as a word (its frequency then decides, the
  // model's does not); entry_weight: ln(f) - ln(T), -infinity for frequency 0.
  bool has_entry(node_id node) const { return (node & kEntryBit) != 0; }
  double entry_weight(node_id node) const {
    return nodes_[node & ~kEntryBit].log_frequency - log_total_;
  }
  // model_log_frequencies: ln(f) of the model's words by weight index (model::weight_index),
  // -infinity at 0; a model word weighs that less log_total().
  std::span<const double> model_log_frequencies() const { return model_log_frequencies_; }
  // base_model: the model the words were added to.
  const model& base_model() const { return *model_; }
  double log_total() const { return log_total_; }
  // max_word_length: the characters of the longest word added.
  std::uint32_t max_word_length() const { return max_length_; }
  // ascii_alnum_words: whether a word added with a frequency above 0 is spelt by ASCII letters
  // and digits alone.
  bool ascii_alnum_words() const { return ascii_alnum_words_; }
  // force_split: whether the HMM's `word` is to be cut into characters (added with frequency 0).
  bool force_split(std::string_view word) const {
    return !force_split_.empty() && force_split_.contains(std::string(word));
  }

 private:
  struct node {
    double log_frequency = -std::numeric_limits<double>::infinity();
    std::uint64_t frequency = 0;
  };
  static std::uint64_t key(node_id n, std::int32_t c) {
    return (std::uint64_t{n} << 21) | static_cast<std::uint32_t>(c);
  }
  // The start table: a word of L >= 2 characters sets one bit, of the hash of its first
  // min(L, 4) code points and that number.
  static constexpr std::uint32_t kStartPrefix = 4;
  static constexpr int kStartBits = 22;
  static constexpr std::uint64_t kStartSeed = 0x243F6A8885A308D3u;
  static std::uint64_t start_hash(std::uint64_t h, std::int32_t c) {
    return (h ^ static_cast<std::uint32_t>(c)) * 0x9E3779B97F4A7C15u;
  }
  static std::size_t start_bit(std::uint64_t h, std::uint32_t length) {
    return static_cast<std::size_t>(((h + length) * 0xD6E8FEB86659FD93u) >> (64 - kStartBits));
  }
  bool start_bit_set(std::uint64_t h, std::uint32_t length) const {
    const std::size_t bit = start_bit(h, length);
    return (starts_.get()[bit / 64] >> (bit % 64)) & 1;
  }
  // child_or_add: the child of `n` by `c`, made when there is none.
  node_id child_or_add(node_id n, std::int32_t c);
  // mark_entry: sets the entry bit in the id of `n`'s child by `c`, wherever it is stored.
  void mark_entry(node_id n, std::int32_t c);
  // find: the user node of `word`, or kNoNode.
  node_id find(std::string_view word) const;
  // model_frequency: the dictionary's frequency of `word` (0 for a prefix), nullopt when absent.
  std::optional<std::uint64_t> model_frequency(std::string_view word) const;

  const model* model_;
  std::uint64_t model_total_;
  std::vector<double> model_log_frequencies_;     // by weight index; -infinity at 0
  std::vector<std::uint64_t> model_frequencies_;  // by weight index
  std::uint64_t total_;
  double log_total_;
  std::vector<node> nodes_{node{}};
  // The trie's edges but the root's in the BMP, by key(parent, code point): a walk step is one
  // multiplication and, nearly always, one cache line.
  key_table edges_;
  // The root's children in the BMP by code point, the step every walk takes first: 256 KiB that
  // stay in the core's cache.
  // Both zeroed by calloc: their pages cost nothing until a word touches them. 0 is no child
  // (no node but the root has id 0).
  struct free_deleter {
    void operator()(void* p) const { std::free(p); }
  };
  std::unique_ptr<node_id, free_deleter> first_;
  std::unique_ptr<std::uint64_t, free_deleter> starts_;
  std::unordered_map<std::string, std::string> tags_;
  std::unordered_set<std::string> force_split_;
  std::size_t entries_ = 0;
  std::uint32_t max_length_ = 0;
  bool ascii_alnum_words_ = false;
};

}  // namespace cipin
