/*
 * Turns one block of bytes into a dictionary trie with weight, tagging and keyword tables by
 * pointing into the block, so nothing is copied and the block must outlive the model. view()
 * checks the header and the bounds of the sections and then sets the pointers; verify() walks what
 * the sections hold. Look-ups take the tables' contents as they are, so bytes from elsewhere go
 * through verify() first. Text is decoded to code points, mapped to symbols and walked from node
 * to node, while a keyword goes from hash to slot to entry to value. The one thing that changes
 * between calls is the counter that numbers the views.
 */
#include "model/model.h"

#include <unicode/utf8.h>

#include <atomic>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace cipin {

namespace fmt = model_format;

std::optional<model> model::view(std::span<const std::byte> bytes) {
  // The size is tested first because the header is read in place, and the alignment because the
  // 64-bit fields and tables are read through plain pointers.
  if (bytes.size() < sizeof(fmt::header) ||
      reinterpret_cast<std::uintptr_t>(bytes.data()) % alignof(fmt::unit) != 0) {
    return std::nullopt;
  }
  const auto* h = reinterpret_cast<const fmt::header*>(bytes.data());
  // The size must match exactly, so a cut or lengthened block is refused. The NUL at the end of
  // source is what stops source() from reading past the field.
  if (std::memcmp(h->magic, fmt::kMagic, sizeof h->magic) != 0 || h->version != fmt::kVersion ||
      h->total_size != bytes.size() || h->source[sizeof h->source - 1] != '\0') {
    return std::nullopt;
  }
  // Testing offset first keeps the subtraction from wrapping, which offset + size could do for a
  // huge offset. With 1000 bytes, offset 992 leaves room for 8 bytes: size 8 fits and 9 does not.
  auto section_fits = [&](std::uint64_t offset, std::uint64_t size) {
    return offset % 16 == 0 && offset <= bytes.size() && size <= bytes.size() - offset;
  };
  // Counts are widened to 64 bits before they are multiplied, so a product cannot wrap and look
  // small. unit_count is at most kMaxUnits, which keeps every unit index below kNoParent, and
  // symbol_count must fit the 16 bits symbols are stored in.
  if (h->unit_count == 0 || h->unit_count > fmt::kMaxUnits || h->symbol_count == 0 ||
      h->symbol_count >= h->unit_count || h->symbol_count > 0xFFFF || h->weight_count == 0 ||
      h->max_word_length == 0 || h->max_word_length > fmt::kMaxWordLength ||
      !section_fits(h->units_offset, std::uint64_t{h->unit_count} * sizeof(fmt::unit)) ||
      !section_fits(h->weights_offset, std::uint64_t{h->weight_count} * sizeof(double)) ||
      !section_fits(h->frequencies_offset,
                    std::uint64_t{h->weight_count} * sizeof(std::uint64_t)) ||
      h->total == 0 || !section_fits(h->bmp_symbols_offset, 0x10000 * sizeof(std::uint16_t)) ||
      !section_fits(h->astral_offset,
                    std::uint64_t{h->astral_count} * sizeof(fmt::astral_symbol)) ||
      !section_fits(h->emit_offset,
                    std::uint64_t{fmt::kHanCount} * fmt::kStates * sizeof(double))) {
    return std::nullopt;
  }
  const std::uint64_t states = h->pos_state_count;
  // idf_slot_bits is bounded before it is used as a shift. The index may be at most 3/4 full: with
  // 2 bits there are 4 slots, and 3 << 2 = 12 allows 3 words (4 * 3 = 12) but not 4 (16). An empty
  // slot is therefore left to end a probe.
  if (h->tag_count > fmt::kMaxTags || states > fmt::kMaxPosStates ||
      !section_fits(h->word_tags_offset, h->unit_count) ||
      !section_fits(h->tag_names_offset, std::uint64_t{h->tag_count} * fmt::kTagSlot) ||
      !section_fits(h->pos_states_offset, states * sizeof(fmt::pos_state)) ||
      !section_fits(h->pos_start_offset, states * sizeof(double)) ||
      !section_fits(h->pos_trans_begin_offset, (states + 1) * sizeof(std::uint32_t)) ||
      !section_fits(h->pos_trans_from_offset, h->pos_trans_count) ||
      !section_fits(h->pos_trans_prob_offset, std::uint64_t{h->pos_trans_count} * sizeof(double)) ||
      !section_fits(h->pos_emit_begin_offset, (fmt::kHanCount + 1) * sizeof(std::uint32_t)) ||
      !section_fits(h->pos_emit_state_offset, std::uint64_t{h->pos_emit_count} * 2) ||
      !section_fits(h->pos_emit_prob_offset, std::uint64_t{h->pos_emit_count} * sizeof(double)) ||
      !section_fits(h->idf_begin_offset, (std::uint64_t{h->idf_count} + 1) * 4) ||
      h->idf_value_count > fmt::kMaxIdfValues ||
      !section_fits(h->idf_values_offset, std::uint64_t{h->idf_value_count} * sizeof(double)) ||
      !section_fits(h->idf_value_index_offset, std::uint64_t{h->idf_count} * 2) ||
      h->idf_slot_bits > fmt::kMaxIdfSlotBits ||
      (std::uint64_t{3} << h->idf_slot_bits) < 4 * std::uint64_t{h->idf_count} ||
      !section_fits(h->idf_slots_offset, (std::uint64_t{1} << h->idf_slot_bits) * 4)) {
    return std::nullopt;
  }
  // The last offset is also the length of the word bytes, so it can be read only now that the
  // offsets are known to lie inside the block.
  const auto* idf_begin =
      reinterpret_cast<const std::uint32_t*>(bytes.data() + h->idf_begin_offset);
  if (!section_fits(h->idf_words_offset, idf_begin[h->idf_count])) return std::nullopt;
  model m;
  // Starts at 1, so that 0 stands for no model.
  static std::atomic<std::uint64_t> views{0};
  // The counter is atomic so that threads viewing at the same time draw different numbers; a copy
  // of the model keeps its number.
  m.serial_ = ++views;
  const std::byte* base = bytes.data();
  m.header_ = h;
  m.units_ = reinterpret_cast<const fmt::unit*>(base + h->units_offset);
  m.weights_ = reinterpret_cast<const double*>(base + h->weights_offset);
  m.frequencies_ = reinterpret_cast<const std::uint64_t*>(base + h->frequencies_offset);
  m.bmp_symbols_ = reinterpret_cast<const std::uint16_t*>(base + h->bmp_symbols_offset);
  m.astral_ = reinterpret_cast<const fmt::astral_symbol*>(base + h->astral_offset);
  m.emit_ = reinterpret_cast<const double*>(base + h->emit_offset);
  m.word_tags_ = reinterpret_cast<const std::uint8_t*>(base + h->word_tags_offset);
  m.tag_names_ = reinterpret_cast<const char*>(base + h->tag_names_offset);
  m.pos_states_ = reinterpret_cast<const fmt::pos_state*>(base + h->pos_states_offset);
  m.pos_start_ = reinterpret_cast<const double*>(base + h->pos_start_offset);
  m.pos_trans_begin_ = reinterpret_cast<const std::uint32_t*>(base + h->pos_trans_begin_offset);
  m.pos_trans_from_ = reinterpret_cast<const std::uint8_t*>(base + h->pos_trans_from_offset);
  m.pos_trans_prob_ = reinterpret_cast<const double*>(base + h->pos_trans_prob_offset);
  m.pos_emit_begin_ = reinterpret_cast<const std::uint32_t*>(base + h->pos_emit_begin_offset);
  m.pos_emit_state_ = reinterpret_cast<const std::uint16_t*>(base + h->pos_emit_state_offset);
  m.pos_emit_prob_ = reinterpret_cast<const double*>(base + h->pos_emit_prob_offset);
  m.idf_begin_ = idf_begin;
  m.idf_words_ = reinterpret_cast<const char*>(base + h->idf_words_offset);
  m.idf_values_ = reinterpret_cast<const double*>(base + h->idf_values_offset);
  m.idf_value_index_ = reinterpret_cast<const std::uint16_t*>(base + h->idf_value_index_offset);
  m.idf_slots_ = reinterpret_cast<const std::uint32_t*>(base + h->idf_slots_offset);
  // The dead node is the last unit; unit_count was found to be above 0, so this does not wrap.
  m.dead_ = h->unit_count - 1;
  return m;
}

// Relies on the bounds view() has checked, and returns the first fault it meets. Units come first,
// then weights, symbols, tagging and keywords.
std::string_view model::verify(const model* trusted) const {
  const fmt::header& h = *header_;
  for (std::uint32_t s = 0; s < h.unit_count; ++s) {
    const fmt::unit u = units_[s];
    // child() and step() add a symbol to the base without a bounds check, so the largest symbol
    // must still land on a unit. With 1000 units and 50 symbols, base 949 reaches 999 and passes;
    // 950 is refused. Free units and the dead node are held to this too, since step() also reads
    // from the dead node.
    if (std::uint64_t{fmt::base_of(u)} + h.symbol_count >= h.unit_count) {
      return "a unit's children would lie past the last unit";
    }
    if (fmt::weight_index_of(u) >= h.weight_count) return "a unit's weight is past the weights";
    // A child of the dead node would let step() walk back out of it.
    if (fmt::check_of(u) == dead_) return "the dead node has a child";
  }
  // kNoParent is no unit's index, so no node can claim the dead node as its child. Weight index 0
  // makes word_weight() give -infinity there.
  if (fmt::check_of(units_[dead_]) != fmt::kNoParent || fmt::weight_index_of(units_[dead_]) != 0) {
    return "the dead node is in the trie";
  }
  if (weights_[0] != -std::numeric_limits<double>::infinity()) {
    return "the weight of no word is not -infinity";
  }
  for (std::uint32_t w = 1; w < h.weight_count; ++w) {
    // 0 is allowed: a word whose figure equals the total has ln(1) = 0.
    if (!std::isfinite(weights_[w]) || weights_[w] > 0) {
      return "a word's weight is not a finite logarithm of a probability";
    }
    if (frequencies_[w] == 0 || frequencies_[w] > h.total) {
      return "a word's frequency is 0 or past the total";
    }
  }
  if (frequencies_[0] != 0) return "the frequency of no word is not 0";
  for (std::size_t c = 0; c < 0x10000; ++c) {
    if (bmp_symbols_[c] > h.symbol_count) return "a character's symbol is past the last symbol";
  }
  for (std::uint32_t i = 0; i < h.astral_count; ++i) {
    const fmt::astral_symbol& a = astral_[i];
    // Strictly rising code points are what the binary search in astral_symbol() needs, and they
    // rule out duplicates.
    if (a.code_point < 0x10000 || a.code_point > 0x10FFFF ||
        (i > 0 && astral_[i - 1].code_point >= a.code_point)) {
      return "the characters above the BMP are not in order";
    }
    // symbol_count fits 16 bits, so this bound also keeps the cast in astral_symbol() from losing
    // bits.
    if (a.symbol > h.symbol_count) return "a character's symbol is past the last symbol";
  }
  if (const std::string_view fault = verify_tagging(); !fault.empty()) return fault;
  return verify_idf(trusted);
}

std::string_view model::verify_tagging() const {
  const fmt::header& h = *header_;
  for (std::uint32_t s = 0; s < h.unit_count; ++s) {
    // A word's tag is stored as index + 1, so tag_count itself is a valid value: with 3 tags, 0 to
    // 3 pass.
    if (word_tags_[s] > h.tag_count) return "a word's tag is past the tag names";
  }
  for (std::uint32_t t = 0; t < h.tag_count; ++t) {
    const char* name = tag_names_ + std::size_t{t} * fmt::kTagSlot;
    if (name[fmt::kMaxTagBytes] != '\0' || name[0] == '\0') return "a tag name is unsound";
    // Strict order also refuses two tags of the same name.
    if (t > 0 && tag_name(t - 1) >= tag_name(t)) return "the tag names are not in order";
  }
  const std::uint32_t states = h.pos_state_count;
  // -infinity passes, as an impossible event. NaN is refused because comparisons with it are
  // always false, and +infinity because it would outweigh every finite sum.
  auto sound = [](double p) {
    return !std::isnan(p) && p < std::numeric_limits<double>::infinity();
  };
  for (std::uint32_t s = 0; s < states; ++s) {
    const fmt::pos_state st = pos_states_[s];
    // Here the tag is a plain index, not index + 1, so tag_count is already out of range.
    if (st.letter >= fmt::kStates || st.tag >= h.tag_count) return "a tagging state is unsound";
    // States rise strictly by letter, then by tag: (0, 5) may be followed by (1, 0) but not by (0,
    // 5) again. Ties are settled by state number, so this order affects results.
    if (s > 0 && (pos_states_[s - 1].letter > st.letter ||
                  (pos_states_[s - 1].letter == st.letter && pos_states_[s - 1].tag >= st.tag))) {
      return "the tagging states are not in order";
    }
    if (!sound(pos_start_[s])) return "a tagging start probability is unsound";
  }
  // Starting at 0 and ending at the count makes the runs cover every transition. A model without
  // states skips this.
  if (states > 0 && (pos_trans_begin_[0] != 0 || pos_trans_begin_[states] != h.pos_trans_count)) {
    return "the tagging transitions are unsound";
  }
  for (std::uint32_t to = 0; to < states; ++to) {
    if (pos_trans_begin_[to] > pos_trans_begin_[to + 1]) {
      return "the tagging transitions are unsound";
    }
    for (std::uint32_t i = pos_trans_begin_[to]; i < pos_trans_begin_[to + 1]; ++i) {
      // i is tested against the count before it is used, because an offset in the middle can be
      // too large before the falling pair is met. With offsets 0, 9, 4 and a count of 4, the first
      // run is stopped at i = 4.
      if (i >= h.pos_trans_count || pos_trans_from_[i] >= states ||
          (i > pos_trans_begin_[to] && pos_trans_from_[i - 1] >= pos_trans_from_[i]) ||
          !sound(pos_trans_prob_[i])) {
        return "the tagging transitions are unsound";
      }
    }
  }
  // This is checked without states too: any entry would then fail the state test below, so such a
  // model passes only with no emissions and every offset 0.
  if (pos_emit_begin_[0] != 0 || pos_emit_begin_[fmt::kHanCount] != h.pos_emit_count) {
    return "the tagging emissions are unsound";
  }
  for (std::uint32_t c = 0; c < fmt::kHanCount; ++c) {
    if (pos_emit_begin_[c] > pos_emit_begin_[c + 1]) return "the tagging emissions are unsound";
    for (std::uint32_t i = pos_emit_begin_[c]; i < pos_emit_begin_[c + 1]; ++i) {
      const std::uint32_t state = pos_emit_state_[i] & 0xFFu;
      // Only the state's 8 bits and kAllowedBit may be set: 0x105 is state 5 with the bit, 0x205
      // is refused. The order is compared without the bit, so one state cannot appear twice in a
      // run, once with it and once without.
      if ((pos_emit_state_[i] & ~(0xFFu | fmt::kAllowedBit)) != 0 || state >= states ||
          (i > pos_emit_begin_[c] && (pos_emit_state_[i - 1] & 0xFFu) >= state) ||
          !sound(pos_emit_prob_[i])) {
        return "the tagging emissions are unsound";
      }
    }
  }
  return {};
}

std::string_view model::verify_idf(const model* trusted) const {
  const fmt::header& h = *header_;
  if (trusted) {
    const fmt::header& t = *trusted->header_;
    const auto same = [](const void* a, const void* b, std::size_t n) {
      return std::memcmp(a, b, n) == 0;
    };
    // Counts are compared first because they give the lengths for memcmp, and the offsets before
    // the words because the last offset is the words' length. A difference is no fault; it only
    // leads to the full walk below.
    if (h.idf_count == t.idf_count && h.idf_slot_bits == t.idf_slot_bits &&
        h.idf_value_count == t.idf_value_count && h.median_idf == t.median_idf &&
        same(idf_begin_, trusted->idf_begin_, (std::size_t{h.idf_count} + 1) * 4) &&
        same(idf_words_, trusted->idf_words_, idf_begin_[h.idf_count]) &&
        same(idf_values_, trusted->idf_values_, std::size_t{h.idf_value_count} * 8) &&
        same(idf_value_index_, trusted->idf_value_index_, std::size_t{h.idf_count} * 2) &&
        same(idf_slots_, trusted->idf_slots_, (std::size_t{1} << h.idf_slot_bits) * 4)) {
      return {};
    }
  }
  for (std::uint32_t i = 0; i < h.idf_count; ++i) {
    // Strictly rising offsets refuse empty words, and strictly rising words refuse duplicates.
    if (idf_begin_[i] >= idf_begin_[i + 1] || (i > 0 && idf_word(i - 1) >= idf_word(i)) ||
        idf_value_index_[i] >= h.idf_value_count) {
      return "the idf table is unsound";
    }
  }
  const std::size_t slots = std::size_t{1} << h.idf_slot_bits;
  // Slots are counted before any word is probed, because a probe for a missing word ends only at
  // an empty slot. A count equal to idf_count, which view() holds to 3/4 of the slots, proves
  // there is one.
  std::size_t filled = 0;
  for (std::size_t i = 0; i < slots; ++i) {
    if (idf_slots_[i] > h.idf_count) return "the idf index is unsound";
    filled += idf_slots_[i] != 0;
  }
  // Every word is found, so every slot holds a different word and an empty slot ends each probe.
  if (filled != h.idf_count) return "the idf index is unsound";
  for (std::uint32_t i = 0; i < h.idf_count; ++i) {
    // A word that is not found gives nullopt, which differs from any value, so it fails here as
    // well.
    if (idf(idf_word(i)) != idf_value(i)) return "the idf index is unsound";
  }
  for (std::uint32_t v = 0; v < h.idf_value_count; ++v) {
    if (!std::isfinite(idf_values_[v])) return "the idf table is unsound";
  }
  return {};
}

// Linear probing: ends at the word or at the first empty slot, so at least one slot must be empty.
// `slot` must be below the number of slots. The mask wraps the probe round: with 8 slots, 7 is
// followed by 0.
std::uint32_t model::idf_entry(std::string_view word, std::size_t slot) const {
  const std::size_t mask = (std::size_t{1} << header_->idf_slot_bits) - 1;
  for (std::uint32_t entry; (entry = idf_slots_[slot]) != 0; slot = (slot + 1) & mask) {
    if (idf_word(entry - 1) == word) return entry;
  }
  return 0;
}

std::optional<double> model::idf(std::string_view word) const {
  const std::uint32_t entry = idf_entry(word, fmt::idf_first_slot(word, header_->idf_slot_bits));
  if (entry == 0) return std::nullopt;
  return idf_value(entry - 1);
}

void model::idf_all(std::span<const std::string_view> words, std::span<double> out) const {
  // Three passes over a batch, each fetching ahead what the next reads: the first slots, the
  // entries they hold, then the probes.
  constexpr std::size_t kBatch = 32;
  std::size_t first[kBatch];
  for (std::size_t at = 0; at < words.size(); at += kBatch) {
    // The last batch takes what is left: 70 words go as 32, 32 and 6.
    const std::size_t n = std::min(kBatch, words.size() - at);
    for (std::size_t k = 0; k < n; ++k) {
      first[k] = fmt::idf_first_slot(words[at + k], header_->idf_slot_bits);
      __builtin_prefetch(idf_slots_ + first[k]);
    }
    for (std::size_t k = 0; k < n; ++k) {
      // Entries are index + 1, so the prefetches below step back by one, and an empty slot has
      // nothing to fetch.
      if (const std::uint32_t entry = idf_slots_[first[k]]; entry != 0) {
        __builtin_prefetch(idf_begin_ + entry - 1);
        __builtin_prefetch(idf_value_index_ + entry - 1);
      }
    }
    for (std::size_t k = 0; k < n; ++k) {
      // The slot from the first pass is used again, so each word is hashed once.
      const std::uint32_t entry = idf_entry(words[at + k], first[k]);
      out[at + k] = entry == 0 ? header_->median_idf : idf_value(entry - 1);
    }
  }
}

std::uint16_t model::astral_symbol(std::int32_t c) const {
  // symbol() sends negative values here, the mark of ill-formed UTF-8.
  if (c < 0) return 0;
  const fmt::astral_symbol* end = astral_ + header_->astral_count;
  const fmt::astral_symbol* it = std::lower_bound(
      astral_, end, static_cast<std::uint32_t>(c),
      [](const fmt::astral_symbol& a, std::uint32_t cp) { return a.code_point < cp; });
  // lower_bound gives the first code point not below c, which may be a larger one or the end, so
  // equality has to be tested.
  return it != end && it->code_point == static_cast<std::uint32_t>(c)
             ? static_cast<std::uint16_t>(it->symbol)
             : 0;
}

// An empty word leads to kRoot, not kNoNode, so callers must still ask is_word().
model::node_id model::find(std::string_view word) const {
  node_id n = kRoot;
  for (std::int32_t i = 0, length = static_cast<std::int32_t>(word.size()); i < length;) {
    UChar32 c;
    // Moves i past the whole sequence and sets c negative when it is ill-formed; symbol() then
    // gives 0 and the search ends.
    U8_NEXT(word.data(), i, length, c);
    const std::uint16_t s = symbol(c);
    // 0 is no trie symbol: passing it to child() would test the unit at the base itself.
    if (s == 0) return kNoNode;
    n = child(n, s);
    // kNoNode is not a unit's index, so it must not reach child() in the next round.
    if (n == kNoNode) return kNoNode;
  }
  return n;
}

std::uint64_t model::frequency(node_id node) const { return frequencies_[weight_index(node)]; }

// Goes through the units by index instead of descending the trie, and rebuilds each word backwards
// from its last node, so words come in unit order.
void model::for_each_word(bool spell,
                          const std::function<void(std::string_view, std::size_t, std::uint64_t,
                                                   std::string_view)>& f) const {
  // The UTF-8 of each symbol: symbols are given to code points one to one.
  struct utf8 {
    char bytes[4] = {};
    std::uint8_t length = 0;
  };
  std::vector<utf8> spelling(std::size_t{header_->symbol_count} + 1);
  const auto spell_as = [&](std::uint32_t symbol, char32_t c) {
    if (symbol > header_->symbol_count) return;
    utf8& u = spelling[symbol];
    if (c < 0x80) {
      u.bytes[u.length++] = static_cast<char>(c);
    } else if (c < 0x800) {
      u.bytes[u.length++] = static_cast<char>(0xC0 | (c >> 6));
      u.bytes[u.length++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three bytes take 4, 6 and 6 bits: U+4E2D becomes E4 B8 AD.
      u.bytes[u.length++] = static_cast<char>(0xE0 | (c >> 12));
      u.bytes[u.length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      u.bytes[u.length++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      u.bytes[u.length++] = static_cast<char>(0xF0 | (c >> 18));
      u.bytes[u.length++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      u.bytes[u.length++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      u.bytes[u.length++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (bmp_symbols_[c] != 0) spell_as(bmp_symbols_[c], c);
  }
  for (std::uint32_t i = 0; i < header_->astral_count; ++i) {
    spell_as(astral_[i].symbol, astral_[i].code_point);
  }
  const std::uint64_t* figures = frequencies_;
  std::string word;
  // One more than the longest word, because the walk below may store a character while length is
  // still kMaxWordLength.
  std::uint32_t symbols[fmt::kMaxWordLength + 1];
  // Unit 0 is the root, the end of no word.
  for (node_id t = 1; t < header_->unit_count; ++t) {
    // Free units have no parent, and kNoParent must not be used as an index in the walk up.
    if (!is_word(t) || fmt::check_of(units_[t]) == fmt::kNoParent) continue;
    // A word node's characters, read from it up to the root: each unit's check is its parent,
    // and its symbol is how far it lies from the parent's base.
    std::size_t length = 0;
    // The length limit ends the walk even if the chain of parents never reaches the root.
    for (node_id n = t; n != kRoot && length <= fmt::kMaxWordLength;) {
      const node_id parent = fmt::check_of(units_[n]);
      // Undoes the sum in child(): a node at 1007 whose parent has base 1000 was reached by symbol
      // 7.
      symbols[length++] = n - fmt::base_of(units_[parent]);
      n = parent;
    }
    word.clear();
    // Symbols were gathered from the last character to the first, so they are read from the end.
    // Without `spell` the word stays empty.
    for (std::size_t i = length; spell && i > 0;) {
      const utf8& u = spelling[symbols[--i]];
      word.append(u.bytes, u.length);
    }
    // `word` is one buffer used for every call, so f must copy the text if it keeps it. `length`
    // counts characters, not bytes.
    f(word, length, figures[weight_index(t)], word_tag(t));
  }
}

}  // namespace cipin
