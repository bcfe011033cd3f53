/*
 * Reads a segmentation model in place: view turns raw bytes into pointers to their sections and
 * copies nothing, so the bytes must outlive the model. It checks only the header and the sections'
 * bounds, at a cost that does not grow with the model. verify walks the tables themselves and
 * relies on the bounds that view has checked.
 */
#include "counting/model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace cipin {

namespace fmt = model_format;

std::optional<model> model::view(std::span<const std::byte> bytes) {
  if (bytes.size() < sizeof(fmt::header) ||
      reinterpret_cast<std::uintptr_t>(bytes.data()) % alignof(fmt::unit) != 0) {
    return std::nullopt;
  }
  const auto* h = reinterpret_cast<const fmt::header*>(bytes.data());
  if (std::memcmp(h->magic, fmt::kMagic, sizeof h->magic) != 0 || h->version != fmt::kVersion ||
      h->total_size != bytes.size() || h->source[sizeof h->source - 1] != '\0') {
    return std::nullopt;
  }
  // Comparing size with what is left after offset cannot overflow, as offset + size could. Of 100
  // bytes, a section at 96 has 4 left, so a size of 8 is refused.
  auto section_fits = [&](std::uint64_t offset, std::uint64_t size) {
    return offset % 16 == 0 && offset <= bytes.size() && size <= bytes.size() - offset;
  };
  if (h->unit_count == 0 || h->unit_count > fmt::kMaxUnits || h->symbol_count == 0 ||
      h->symbol_count >= h->unit_count || h->symbol_count > 0xFFFF || h->weight_count == 0 ||
      h->max_word_length == 0 || h->max_word_length > fmt::kMaxWordLength ||
      !section_fits(h->units_offset, std::uint64_t{h->unit_count} * sizeof(fmt::unit)) ||
      !section_fits(h->weights_offset, std::uint64_t{h->weight_count} * sizeof(double)) ||
      !section_fits(h->bmp_symbols_offset, 0x10000 * sizeof(std::uint16_t)) ||
      !section_fits(h->astral_offset,
                    std::uint64_t{h->astral_count} * sizeof(fmt::astral_symbol)) ||
      !section_fits(h->emit_offset,
                    std::uint64_t{fmt::kHanCount} * fmt::kStates * sizeof(double))) {
    return std::nullopt;
  }
  model m;
  const std::byte* base = bytes.data();
  m.header_ = h;
  m.units_ = reinterpret_cast<const fmt::unit*>(base + h->units_offset);
  m.weights_ = reinterpret_cast<const double*>(base + h->weights_offset);
  m.bmp_symbols_ = reinterpret_cast<const std::uint16_t*>(base + h->bmp_symbols_offset);
  m.astral_ = reinterpret_cast<const fmt::astral_symbol*>(base + h->astral_offset);
  m.emit_ = reinterpret_cast<const double*>(base + h->emit_offset);
  // The last unit is the dead node; a unit_count of 0 was refused above, so the subtraction cannot
  // wrap.
  m.dead_ = h->unit_count - 1;
  return m;
}

std::string_view model::verify() const {
  const fmt::header& h = *header_;
  for (std::uint32_t s = 0; s < h.unit_count; ++s) {
    const fmt::unit u = units_[s];
    // Base plus a symbol of up to symbol_count must stay an index into the units: with 100 units
    // and 10 symbols, the base may be at most 89.
    if (std::uint64_t{fmt::base_of(u)} + h.symbol_count >= h.unit_count) {
      return "a unit's children would lie past the last unit";
    }
    if (fmt::weight_index_of(u) >= h.weight_count) return "a unit's weight is past the weights";
    if (fmt::check_of(u) == dead_) return "the dead node has a child";
  }
  if (fmt::check_of(units_[dead_]) != fmt::kNoParent || fmt::weight_index_of(units_[dead_]) != 0) {
    return "the dead node is in the trie";
  }
  if (weights_[0] != -std::numeric_limits<double>::infinity()) {
    return "the weight of no word is not -infinity";
  }
  // Finite weights keep the sums of the segmenter's route search comparable: a NaN would lose
  // every comparison there, and its word would never be chosen.
  for (std::uint32_t w = 1; w < h.weight_count; ++w) {
    if (!std::isfinite(weights_[w]) || weights_[w] > 0) {
      return "a word's weight is not a finite logarithm of a probability";
    }
  }
  for (std::size_t c = 0; c < 0x10000; ++c) {
    if (bmp_symbols_[c] > h.symbol_count) return "a character's symbol is past the last symbol";
  }
  for (std::uint32_t i = 0; i < h.astral_count; ++i) {
    const fmt::astral_symbol& a = astral_[i];
    if (a.code_point < 0x10000 || a.code_point > 0x10FFFF ||
        (i > 0 && astral_[i - 1].code_point >= a.code_point)) {
      return "the characters above the BMP are not in order";
    }
    if (a.symbol > h.symbol_count) return "a character's symbol is past the last symbol";
  }
  return {};
}

// The binary search needs entries that ascend strictly by code point, which verify checks. The
// result 0 means no symbol: a negative or unlisted character gets it, and it ends the segmenter's
// walk of the dictionary.
std::uint16_t model::astral_symbol(std::int32_t c) const {
  if (c < 0) return 0;
  const fmt::astral_symbol* end = astral_ + header_->astral_count;
  const fmt::astral_symbol* it = std::lower_bound(
      astral_, end, static_cast<std::uint32_t>(c),
      [](const fmt::astral_symbol& a, std::uint32_t cp) { return a.code_point < cp; });
  return it != end && it->code_point == static_cast<std::uint32_t>(c)
             ? static_cast<std::uint16_t>(it->symbol)
             : 0;
}

}  // namespace cipin
