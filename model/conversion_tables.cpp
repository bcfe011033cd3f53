#include "model/conversion_tables.h"

#include <cstring>

namespace cipin {

namespace fmt = conversion_format;

std::optional<conversion_tables> conversion_tables::view(std::span<const std::byte> bytes) {
  if (bytes.size() < sizeof(fmt::header) ||
      reinterpret_cast<std::uintptr_t>(bytes.data()) % alignof(fmt::header) != 0) {
    return std::nullopt;
  }
  const auto* h = reinterpret_cast<const fmt::header*>(bytes.data());
  if (std::memcmp(h->magic, fmt::kMagic, sizeof h->magic) != 0 || h->version != fmt::kVersion ||
      h->total_size != bytes.size() || h->source[sizeof h->source - 1] != '\0') {
    return std::nullopt;
  }
  const auto fits = [&](std::uint64_t offset, std::uint64_t size) {
    return offset % 16 == 0 && offset <= bytes.size() && size <= bytes.size() - offset;
  };
  if (!fits(h->tables_offset, std::uint64_t{h->table_count} * sizeof(fmt::table)) ||
      !fits(h->entries_offset, std::uint64_t{h->entry_count} * sizeof(fmt::entry)) ||
      !fits(h->configs_offset, std::uint64_t{h->config_count} * sizeof(fmt::config)) ||
      !fits(h->code_points_offset, std::uint64_t{h->code_point_count} * sizeof(char32_t))) {
    return std::nullopt;
  }
  conversion_tables t;
  const std::byte* base = bytes.data();
  t.header_ = h;
  t.tables_ = reinterpret_cast<const fmt::table*>(base + h->tables_offset);
  t.entries_ = reinterpret_cast<const entry*>(base + h->entries_offset);
  t.configs_ = reinterpret_cast<const config*>(base + h->configs_offset);
  t.code_points_ = reinterpret_cast<const char32_t*>(base + h->code_points_offset);
  return t;
}

std::string_view conversion_tables::verify() const {
  const fmt::header& h = *header_;
  const auto valid = [](char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); };
  for (std::uint32_t t = 0; t < h.table_count; ++t) {
    const fmt::table& table = tables_[t];
    if (table.first_entry > h.entry_count ||
        table.entry_count > h.entry_count - table.first_entry) {
      return "a table's entries lie outside the entries";
    }
    std::uint32_t longest = 0;
    std::u32string_view previous;
    for (const entry& e : entries(t)) {
      if (e.length == 0 || e.length > fmt::kMaxKeyLength || e.key > h.code_point_count ||
          e.length > h.code_point_count - e.key || e.value > h.code_point_count ||
          e.length > h.code_point_count - e.value) {
        return "an entry lies outside the code points";
      }
      for (const char32_t c : key(e)) {
        if (!valid(c)) return "a key holds what is not a code point";
      }
      for (const char32_t c : value(e)) {
        if (!valid(c)) return "a value holds what is not a code point";
      }
      if (&e != entries_ + table.first_entry && !(previous < key(e))) {
        return "a table's keys are out of order or twice there";
      }
      previous = key(e);
      if (e.length > longest) longest = e.length;
    }
    if (table.max_key_length != longest) return "a table's longest key is not what it says";
  }
  for (std::uint32_t c = 0; c < h.config_count; ++c) {
    const config& conf = configs_[c];
    if (conf.name[fmt::kNameSlot - 1] != '\0') return "a configuration's name has no end";
    if (conf.segmentation >= h.table_count) return "a configuration cuts with no table";
    if (conf.step_count == 0 || conf.step_count > fmt::kMaxSteps) {
      return "a configuration has no steps or too many";
    }
    for (std::uint32_t s = 0; s < conf.step_count; ++s) {
      if (conf.steps[s][0] >= h.table_count) return "a step has no table";
      for (const std::uint32_t t : conf.steps[s]) {
        if (t != fmt::kNoTable && t >= h.table_count) return "a step names no table";
      }
    }
  }
  return {};
}

const conversion_tables::config* conversion_tables::find_config(std::string_view name) const {
  for (std::uint32_t c = 0; c < header_->config_count; ++c) {
    if (std::string_view(configs_[c].name) == name) return &configs_[c];
  }
  return nullptr;
}

}  // namespace cipin
