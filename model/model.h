// model: a read-only view of a compiled segmentation model (dictionary trie, word weights and the
// HMM tables for words missing from the dictionary).
//
// A model is used in place: viewing bytes parses nothing and allocates nothing, so the built-in
// model is ready the instant it is first asked for. A model is cheap to copy (a few pointers)
// and safe to share between threads; per-call state lives in the segmenter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/model_format.h"

namespace cipin {

class model {
 public:
  // builtin: the model compiled from the standard dictionary and embedded in this executable
  // (builtin_model.cpp). Never fails: a build whose model is damaged aborts at the first call. The
  // first call maps the model's pages (about 0.3 ms); later calls cost nothing.
  static const model& builtin();

  // view: the model held in `bytes`, which must stay alive and unchanged while the model is used.
  // Returns nullopt when the bytes are not a model of this version (wrong magic, version, sizes
  // or alignment). Only the header is checked, in O(1); the sections are trusted. Bytes that do
  // not come from this project's model compiler must pass verify() before any other call.
  static std::optional<model> view(std::span<const std::byte> bytes);

  // verify: "" when every section is sound, so that no call on this model reads outside it or
  // walks wrong (every unit's children and weight, the dead node free and childless, every symbol
  // in range, the characters above the BMP in order, every word weight a finite log-probability
  // and -infinity for no word); else what is wrong first. O(size of the model).
  // The model compiler checks what it writes with it; the built-in model is not checked again.
  // `trusted`: a model already checked (the built-in one) whose keyword table may equal this
  // one's byte for byte, as a main dictionary's does; the table is then not walked again, which
  // is most of the cost.
  std::string_view verify(const model* trusted = nullptr) const;

  using node_id = std::uint32_t;
  static constexpr node_id kRoot = 0;
  static constexpr node_id kNoNode = 0xFFFFFFFF;  // no unit has this index

  // symbol: the trie symbol of code point `c`, or 0 when no dictionary word contains `c`
  // (also for negative values, which stand for ill-formed input). Symbols fit 16 bits. O(1) for
  // the BMP, O(log n) above it.
  std::uint16_t symbol(std::int32_t c) const {
    return c >= 0 && c < 0x10000 ? bmp_symbols_[c] : astral_symbol(c);
  }

  // child: the node reached from `node` by `symbol`, or kNoNode. `symbol` must be at most
  // symbol_count() (as every value of symbol() is). O(1).
  node_id child(node_id node, std::uint32_t symbol) const {
    const std::uint32_t t = model_format::base_of(units_[node]) + symbol;
    return model_format::check_of(units_[t]) == node ? t : kNoNode;
  }

  // step: child(node, symbol), or dead() when there is none, without a branch. `node` may be
  // dead(), which has no children: a walk that has left the trie stays dead. `symbol` as in
  // child(). O(1).
  node_id step(node_id node, std::uint32_t symbol) const {
    const std::uint32_t t = model_format::base_of(units_[node]) + symbol;
    return model_format::check_of(units_[t]) == node ? t : dead_;
  }
  node_id dead() const { return dead_; }

  // word_weight: weight(node) when is_word(node), else -infinity (dead() included).
  double word_weight(node_id node) const {
    return weights_[model_format::weight_index_of(units_[node])];
  }

  // ascii_alnum_words: whether some dictionary word is spelt by ASCII letters and digits alone.
  bool ascii_alnum_words() const { return header_->ascii_alnum_words != 0; }

  // is_word: whether the path to `node` spells a dictionary word with a figure above 0.
  bool is_word(node_id node) const { return model_format::weight_index_of(units_[node]) != 0; }

  // weight: ln(f) - ln(T) for the word ending at `node`; only meaningful when is_word(node).
  double weight(node_id node) const {
    return weights_[model_format::weight_index_of(units_[node])];
  }

  // unknown_weight: ln(1) - ln(T), the weight of a single character that is not a word.
  double unknown_weight() const { return -header_->log_total; }

  // For weights taken against another total (user_words.h): the index of `node`'s weight in the
  // table (0 when it is no word; weight_table()[0] is -infinity), the table, and ln(T).
  std::uint32_t weight_index(node_id node) const {
    return model_format::weight_index_of(units_[node]);
  }
  std::span<const double> weight_table() const { return {weights_, header_->weight_count}; }
  double log_total() const { return header_->log_total; }
  // The same figures exactly: T, and the f of each weight index (0 at index 0).
  std::uint64_t total() const { return header_->total; }
  std::span<const std::uint64_t> frequency_table() const {
    return {frequencies_, header_->weight_count};
  }

  // HMM log-probabilities; `s` is a model_format::state. emission() takes a code point of the
  // Han range model_format::kHanFirst..kHanLast and gives kMissingLogProb where the tables have
  // no entry.
  double start(int s) const { return header_->start[s]; }
  double trans(int from, int to) const { return header_->trans[from][to]; }
  const double* emissions(char32_t han) const {
    return emit_ + std::size_t{han - model_format::kHanFirst} * model_format::kStates;
  }

  std::uint32_t symbol_count() const { return header_->symbol_count; }

  // Tagging. word_tag: the tag its dictionary line gave the word (or prefix) ending at `node`,
  // "" when none did or the node is dead(). O(1).
  std::string_view word_tag(node_id node) const {
    const std::uint8_t t = word_tags_[node];
    return t == 0 ? std::string_view{} : tag_name(t - 1u);
  }
  // tag_name: the name of tag `index` (< tag_count()).
  std::string_view tag_name(std::uint32_t index) const {
    const char* name = tag_names_ + std::size_t{index} * model_format::kTagSlot;
    std::size_t length = 0;
    while (length < model_format::kMaxTagBytes && name[length] != '\0') ++length;
    return {name, length};
  }
  std::uint32_t tag_count() const { return header_->tag_count; }

  // The tagging HMM (pos_hmm.h); a model without it has pos_state_count() 0 and cannot tag.
  std::uint32_t pos_state_count() const { return header_->pos_state_count; }
  model_format::pos_state pos_state(std::uint32_t s) const { return pos_states_[s]; }
  double pos_start(std::uint32_t s) const { return pos_start_[s]; }
  // The transitions into `to`: from pos_trans_from()[i], log-probability pos_trans_prob()[i], for
  // i in pos_trans_begin(to) .. pos_trans_begin(to + 1), sorted by the state they come from.
  std::uint32_t pos_trans_begin(std::uint32_t to) const { return pos_trans_begin_[to]; }
  const std::uint8_t* pos_trans_from() const { return pos_trans_from_; }
  const double* pos_trans_prob() const { return pos_trans_prob_; }
  // The emission entries of a Han character (model_format::kHanFirst..kHanLast): indexes
  // pos_emit_begin(han) .. pos_emit_begin(han + 1) into pos_emit_state() (a state, with
  // model_format::kAllowedBit when the character's table allows it) and pos_emit_prob().
  std::uint32_t pos_emit_begin(char32_t han) const {
    return pos_emit_begin_[han - model_format::kHanFirst];
  }
  const std::uint16_t* pos_emit_state() const { return pos_emit_state_; }
  const double* pos_emit_prob() const { return pos_emit_prob_; }

  // idf: the inverse document frequency the keyword table gives `word`, nullopt when it has
  // none. One hash of the word and, nearly always, one or two slots. median_idf: what keywords use
  // for a word the table lacks.
  std::optional<double> idf(std::string_view word) const;
  double median_idf() const { return header_->median_idf; }
  // idf_all: idf(words[i]).value_or(median_idf()) into out[i] (as long as words), a batch at a
  // time so that the memory of many look-ups is fetched at once.
  void idf_all(std::span<const std::string_view> words, std::span<double> out) const;
  std::uint32_t idf_count() const { return header_->idf_count; }

  // source: where the model's data came from, as the model compiler was told ("python3-jieba
  // 0.42.1-3, sha256 ..." for the built-in model); "" when it was not told.
  std::string_view source() const { return header_->source; }

  // serial: the same for copies of one model, never the same for models from two calls of
  // view(), even when one is made where the other was: what a scratch worked out from a model's
  // tables is keyed by it. Never 0.
  std::uint64_t serial() const { return serial_; }

  // find: the node that `word` (UTF-8) leads to from the root, kNoNode when it leads nowhere;
  // the word is in the dictionary when it is not kNoNode and is_word() of it (holds). O(length
  // of the word).
  node_id find(std::string_view word) const;
  // holds: whether `word` (UTF-8) is a dictionary word. O(length of the word).
  bool holds(std::string_view word) const {
    const node_id n = find(word);
    return n != kNoNode && is_word(n);
  }
  // frequency: the figure the dictionary line gave the word ending at `node` (is_word(node)).
  std::uint64_t frequency(node_id node) const;

  // for_each_word: calls `f(word, length, frequency, tag)` for every dictionary word with a figure
  // above 0: its UTF-8 (only when `spell`, else ""), its length in characters, the figure its
  // dictionary line gave it, and its tag ("" for none), in no particular order. For lists of the
  // dictionary's own frequencies. O(units of the trie) time, and memory for the figures;
  // throws std::bad_alloc.
  void for_each_word(bool spell,
                     const std::function<void(std::string_view, std::size_t, std::uint64_t,
                                              std::string_view)>& f) const;

  // max_word_length: the characters of the dictionary's longest word (1..255); no walk from the
  // root goes deeper.
  std::uint32_t max_word_length() const { return header_->max_word_length; }

  // bytes: the whole model as view() was given it (what a compiler copies tables from).
  std::span<const std::byte> bytes() const {
    return {reinterpret_cast<const std::byte*>(header_), header_->total_size};
  }

 private:
  model() = default;
  std::uint16_t astral_symbol(std::int32_t c) const;
  std::string_view verify_tagging() const;
  std::string_view verify_idf(const model* trusted) const;
  // idf_entry: the keyword table's entry of `word` + 1, probing from `slot`; 0 when it has none.
  std::uint32_t idf_entry(std::string_view word, std::size_t slot) const;
  double idf_value(std::uint32_t i) const { return idf_values_[idf_value_index_[i]]; }
  std::string_view idf_word(std::uint32_t i) const {
    return {idf_words_ + idf_begin_[i], idf_begin_[i + 1] - idf_begin_[i]};
  }
  const model_format::header* header_ = nullptr;
  const model_format::unit* units_ = nullptr;
  const double* weights_ = nullptr;
  const std::uint64_t* frequencies_ = nullptr;
  const std::uint16_t* bmp_symbols_ = nullptr;
  const model_format::astral_symbol* astral_ = nullptr;
  const double* emit_ = nullptr;
  const std::uint8_t* word_tags_ = nullptr;
  const char* tag_names_ = nullptr;
  const model_format::pos_state* pos_states_ = nullptr;
  const double* pos_start_ = nullptr;
  const std::uint32_t* pos_trans_begin_ = nullptr;
  const std::uint8_t* pos_trans_from_ = nullptr;
  const double* pos_trans_prob_ = nullptr;
  const std::uint32_t* pos_emit_begin_ = nullptr;
  const std::uint16_t* pos_emit_state_ = nullptr;
  const double* pos_emit_prob_ = nullptr;
  const std::uint32_t* idf_begin_ = nullptr;
  const char* idf_words_ = nullptr;
  const double* idf_values_ = nullptr;
  const std::uint16_t* idf_value_index_ = nullptr;
  const std::uint32_t* idf_slots_ = nullptr;
  node_id dead_ = 0;  // the last unit
  std::uint64_t serial_ = 0;
};

}  // namespace cipin
