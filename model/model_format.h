// model_format: the byte layout of a compiled segmentation model, shared by the model's reader
// (the `model` view and the HMM that reads its tables) and its writer (the compiler in
// tools/model_compiler/); tests and fuzzers use it to build and damage models. The layout is used
// in place, so every section is naturally aligned and little-endian, and the whole model is one
// contiguous run of bytes that can be embedded in an executable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace cipin::model_format {

inline constexpr char kMagic[8] = {'c', 'i', 'p', 'i', 'n', 'm', 'd', 'l'};
inline constexpr std::uint32_t kVersion = 7;

// The HMM labels only this range, so its emissions are a dense table indexed by code point.
inline constexpr char32_t kHanFirst = 0x4E00;
inline constexpr char32_t kHanLast = 0x9FD5;
inline constexpr std::uint32_t kHanCount = kHanLast - kHanFirst + 1;

// An emission the tables lack. It must stay finite: the Viterbi sums rely on smaller terms being
// absorbed by it, and -inf would change which paths tie.
inline constexpr double kMissingLogProb = -3.14e100;

// Weight of a word in the compiler's trie before packing: a node that is only a prefix (or a
// word whose figure is 0) has this. Real weights are ln(f) - ln(T) <= 0.
inline constexpr double kNotAWord = std::numeric_limits<double>::infinity();

// Unit of the double-array trie, packed into 64 bits so that twice as many fit a cache line:
// base (bits 0-20), check (bits 21-41) and weight index (bits 42-63). Node s has the child for
// symbol c at t = base(s) + c when check(t) == s. Symbols start at 1; the root is unit 0. A word
// node's weight is weights[weight index]; index 0 means "not a word", and weights[0] is -infinity
// so that a walk can add a node's weight without asking first. Dictionaries have few distinct
// figures (about 5,000), so the weight table stays small and cached. The array is padded so that
// base + symbol_count is always a valid index, which lets the walk skip a bounds check. The last
// unit is free and no unit's check names it: it is the dead node, where a walk without branches
// goes when a child is missing and then stays.
using unit = std::uint64_t;
inline constexpr unsigned kIndexBits = 21;
inline constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << kIndexBits) - 1;
inline constexpr unsigned kWeightShift = 2 * kIndexBits;
inline constexpr std::uint32_t kMaxUnits = static_cast<std::uint32_t>(kIndexMask);
inline constexpr std::uint32_t kMaxWeights = (std::uint32_t{1} << (64 - kWeightShift)) - 1;

// check of the root and of free units: no unit has this index.
inline constexpr std::uint32_t kNoParent = static_cast<std::uint32_t>(kIndexMask);

constexpr unit make_unit(std::uint32_t base, std::uint32_t check, std::uint32_t weight_index) {
  return std::uint64_t{base} | (std::uint64_t{check} << kIndexBits) |
         (std::uint64_t{weight_index} << kWeightShift);
}
constexpr std::uint32_t base_of(unit u) { return static_cast<std::uint32_t>(u & kIndexMask); }
constexpr std::uint32_t check_of(unit u) {
  return static_cast<std::uint32_t>((u >> kIndexBits) & kIndexMask);
}
constexpr std::uint32_t weight_index_of(unit u) {
  return static_cast<std::uint32_t>(u >> kWeightShift);
}

// The segmenter keeps a route step in one byte, so no dictionary word is longer than this.
inline constexpr std::uint32_t kMaxWordLength = 255;

// Code points above the BMP that occur in the dictionary, sorted by code point.
struct astral_symbol {
  std::uint32_t code_point;
  std::uint32_t symbol;
};

enum state : int { kB = 0, kE = 1, kM = 2, kS = 3 };  // alphabetical: ties go to the later letter
inline constexpr int kStates = 4;

// Tagging (parts of speech). Tag names are at most kMaxTagBytes bytes, stored NUL-padded in
// kTagSlot bytes each and sorted bytewise; a word's tag is a byte per trie unit, its index + 1
// (0: the line gave none). The tagging HMM labels Han characters with states (a letter B, E, M
// or S and a tag), numbered in order of (letter, tag) so that a tie goes to the later number.
inline constexpr std::uint32_t kTagSlot = 8;
inline constexpr std::uint32_t kMaxTagBytes = kTagSlot - 1;
inline constexpr std::uint32_t kMaxTags = 255;
inline constexpr std::uint32_t kMaxPosStates = 256;

struct pos_state {
  std::uint8_t letter;  // a model_format::state
  std::uint8_t tag;     // index into the tag names
};

// An emission entry of a Han character: the state, with kAllowedBit when the character's table
// of states names it (a character with no such entry may take any state).
inline constexpr std::uint16_t kAllowedBit = 0x100;

// idf_first_slot: where the probe for `word` starts in a keyword index of 2^bits slots: the top
// bits of an FNV-1a hash of its bytes, mixed.
inline std::size_t idf_first_slot(std::string_view word, std::uint32_t bits) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (const char c : word) h = (h ^ static_cast<std::uint8_t>(c)) * 0x100000001b3u;
  h *= 0x9E3779B97F4A7C15u;
  return bits ? static_cast<std::size_t>(h >> (64 - bits)) : 0;
}
inline constexpr std::uint32_t kMaxIdfSlotBits = 31;
inline constexpr std::uint32_t kMaxIdfValues = 0x10000;

struct header {
  char magic[8];
  std::uint32_t version;
  std::uint32_t symbol_count;  // symbols are 1..symbol_count; 0 means "in no dictionary word"
  std::uint32_t unit_count;
  std::uint32_t astral_count;
  std::uint32_t weight_count;     // entries of the weight table, the unused index 0 included
  std::uint32_t max_word_length;  // characters of the longest key, 1..kMaxWordLength
  // 1 when some word with a figure above 0 is spelt by ASCII letters and digits alone, else 0;
  // when 0, a block of those characters holds no word and is one token.
  std::uint32_t ascii_alnum_words;
  std::uint32_t unused;  // 0; keeps log_total aligned
  double log_total;      // ln(T), T the sum of the figures of every dictionary line
  double start[kStates];
  double trans[kStates][kStates];  // kMissingLogProb where the table has no entry
  // Byte offsets from the start of the model; each is a multiple of 16.
  std::uint64_t units_offset;        // unit[unit_count]
  std::uint64_t weights_offset;      // double[weight_count], ln(f) - ln(T) by weight index
  std::uint64_t bmp_symbols_offset;  // uint16_t[0x10000], symbol of each BMP code point
  std::uint64_t astral_offset;       // astral_symbol[astral_count]
  std::uint64_t emit_offset;         // double[kHanCount][kStates]

  // Tagging; every count is 0 in a model compiled without the tagging tables.
  std::uint32_t tag_count;          // 0..kMaxTags
  std::uint32_t pos_state_count;    // 0..kMaxPosStates
  std::uint32_t pos_trans_count;    // transitions with a probability
  std::uint32_t pos_emit_count;     // emission entries of all Han characters
  std::uint64_t word_tags_offset;   // uint8_t[unit_count]
  std::uint64_t tag_names_offset;   // char[tag_count][kTagSlot]
  std::uint64_t pos_states_offset;  // pos_state[pos_state_count]
  std::uint64_t pos_start_offset;   // double[pos_state_count]
  // Transitions by the state they lead to, each run sorted by the state they come from:
  // pos_trans_begin[to] .. pos_trans_begin[to + 1] index pos_trans_from and pos_trans_prob.
  std::uint64_t pos_trans_begin_offset;  // uint32_t[pos_state_count + 1]
  std::uint64_t pos_trans_from_offset;   // uint8_t[pos_trans_count]
  std::uint64_t pos_trans_prob_offset;   // double[pos_trans_count]
  // Emissions by Han character, each run sorted by state: pos_emit_begin[c - kHanFirst] ..
  // pos_emit_begin[c - kHanFirst + 1] index pos_emit_state and pos_emit_prob.
  std::uint64_t pos_emit_begin_offset;  // uint32_t[kHanCount + 1]
  std::uint64_t pos_emit_state_offset;  // uint16_t[pos_emit_count]
  std::uint64_t pos_emit_prob_offset;   // double[pos_emit_count]

  // Inverse document frequencies for keywords: words sorted bytewise, each with its idf.
  std::uint32_t idf_count;
  std::uint32_t idf_slot_bits;     // the hash index has 2^idf_slot_bits slots, at most 3/4 full
  double median_idf;               // of the values, as sorted(values)[n // 2]; 0 when none
  std::uint64_t idf_begin_offset;  // uint32_t[idf_count + 1], byte offsets into idf_words
  std::uint64_t idf_words_offset;  // char[idf_begin[idf_count]], UTF-8
  // Tables hold few distinct values (about 3,300 of 270,000 words), so each word keeps the
  // index of its value.
  std::uint64_t idf_values_offset;       // double[idf_value_count], the distinct values
  std::uint64_t idf_value_index_offset;  // uint16_t[idf_count]
  // Open addressing with linear probing from idf_first_slot: a word's index + 1, 0 in
  // an empty slot.
  std::uint64_t idf_slots_offset;  // uint32_t[2^idf_slot_bits]
  std::uint32_t idf_value_count;   // at most kMaxIdfValues
  std::uint32_t unused3;           // 0
  // The dictionary's exact figures, which its weights hold only to a double's precision: T, and
  // the f of each weight (0 at index 0), for whoever adds words against the same total.
  std::uint64_t total;
  std::uint64_t frequencies_offset;  // uint64_t[weight_count]
  std::uint64_t total_size;
  // Where the data came from (the package's version and a checksum of its files), UTF-8, ended
  // by the first NUL byte; the last byte is always 0.
  char source[256];
};

}  // namespace cipin::model_format
