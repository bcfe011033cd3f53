/*
 * Turns a block of bytes into pointers to its sections, proves their contents consistent on
 * request, and answers lookups by code point or by configuration name. view checks the header and
 * where the four main sections lie, then keeps base_ and size_, which the index offsets inside
 * tables and configurations are later measured against. verify goes through the tables first and
 * the configurations second, because verify_config rebuilds the flags from keys that must already
 * be known to be readable. Its helpers return an empty string when satisfied, and the first
 * message that is not empty is passed up unchanged.
 */
#include "model/conversion_tables.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace cipin {

namespace fmt = conversion_format;

std::optional<conversion_tables> conversion_tables::view(std::span<const std::byte> bytes) {
  // Size and alignment come first: until both hold, the header can't be read through the cast
  // pointer.
  if (bytes.size() < sizeof(fmt::header) ||
      reinterpret_cast<std::uintptr_t>(bytes.data()) % alignof(fmt::header) != 0) {
    return std::nullopt;
  }
  const auto* h = reinterpret_cast<const fmt::header*>(bytes.data());
  // The final NUL in source matters because source() reads it as a C string and would otherwise
  // run on into the next section.
  if (std::memcmp(h->magic, fmt::kMagic, sizeof h->magic) != 0 || h->version != fmt::kVersion ||
      h->total_size != bytes.size() || h->source[sizeof h->source - 1] != '\0') {
    return std::nullopt;
  }
  // Subtracting from the size, instead of adding offset and size, keeps a huge offset from
  // wrapping round and seeming to fit. With 1000 bytes, offset 992 leaves room for 8.
  const auto fits = [&](std::uint64_t offset, std::uint64_t size) {
    return offset % 16 == 0 && offset <= bytes.size() && size <= bytes.size() - offset;
  };
  // Counts are widened to 64 bits before multiplying, so a large count can't overflow into a small
  // size.
  if (!fits(h->tables_offset, std::uint64_t{h->table_count} * sizeof(fmt::table)) ||
      !fits(h->entries_offset, std::uint64_t{h->entry_count} * sizeof(fmt::entry)) ||
      !fits(h->configs_offset, std::uint64_t{h->config_count} * sizeof(fmt::config)) ||
      !fits(h->code_points_offset, std::uint64_t{h->code_point_count} * sizeof(char32_t))) {
    return std::nullopt;
  }
  conversion_tables t;
  const std::byte* base = bytes.data();
  t.base_ = base;
  t.size_ = bytes.size();
  t.header_ = h;
  t.tables_ = reinterpret_cast<const fmt::table*>(base + h->tables_offset);
  t.entries_ = reinterpret_cast<const entry*>(base + h->entries_offset);
  t.configs_ = reinterpret_cast<const config*>(base + h->configs_offset);
  t.code_points_ = reinterpret_cast<const char32_t*>(base + h->code_points_offset);
  return t;
}

// The messages are string literals, so the result stays valid after the tables are gone.
std::string_view conversion_tables::verify() const {
  const fmt::header& h = *header_;
  const auto valid = [](char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); };
  for (std::uint32_t t = 0; t < h.table_count; ++t) {
    const fmt::table& table = tables_[t];
    // Checked before entries(t) is walked, since that span is built from these two numbers
    // unchecked.
    if (table.first_entry > h.entry_count ||
        table.entry_count > h.entry_count - table.first_entry) {
      return "a table's entries lie outside the entries";
    }
    std::uint32_t longest = 0;
    std::u32string_view previous;
    for (const entry& e : entries(t)) {
      // Bounds for both key and value are settled here, before key(e) and value(e) read the pool.
      // A length of 0 is refused, so later code may take key(e)[0] freely.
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
      // Strictly less, so an equal neighbour fails as a duplicate. A key that is a prefix of
      // another sorts before it.
      if (&e != entries_ + table.first_entry && !(previous < key(e))) {
        return "a table's keys are out of order or twice there";
      }
      previous = key(e);
      if (e.length > longest) longest = e.length;
    }
    if (table.max_key_length != longest) return "a table's longest key is not what it says";
    // Runs after the order check: only in sorted entries do keys with the same first code point
    // form one run, which a single index can stand for.
    if (const std::string_view wrong = verify_first_keys(t); !wrong.empty()) return wrong;
  }
  for (std::uint32_t c = 0; c < h.config_count; ++c) {
    const config& conf = configs_[c];
    // find_config builds a string_view from the bare char array, so the name must end inside its
    // slot.
    if (conf.name[fmt::kNameSlot - 1] != '\0') return "a configuration's name has no end";
    if (conf.segmentation >= h.table_count) return "a configuration cuts with no table";
    if (conf.step_count == 0 || conf.step_count > fmt::kMaxSteps) {
      return "a configuration has no steps or too many";
    }
    for (std::uint32_t s = 0; s < conf.step_count; ++s) {
      // kNoTable is the largest 32-bit value, so a group whose first place is unused fails here
      // too; later places may hold it.
      if (conf.steps[s][0] >= h.table_count) return "a step has no table";
      for (const std::uint32_t t : conf.steps[s]) {
        if (t != fmt::kNoTable && t >= h.table_count) return "a step names no table";
      }
    }
    if (const std::string_view wrong = verify_config(conf); !wrong.empty()) return wrong;
  }
  return {};
}

// A binary search, so it needs the list sorted by code point. 0 can mean "not listed" because
// verify_index refuses a stored 0.
std::uint32_t conversion_tables::astral_of(const fmt::astral_index& index, char32_t c) const {
  const auto* begin = reinterpret_cast<const fmt::astral_value*>(base_ + index.offset);
  const auto* end = begin + index.count;
  const auto* found = std::lower_bound(
      begin, end, c, [](const fmt::astral_value& v, char32_t code) { return v.code_point < code; });
  return found != end && found->code_point == c ? found->value : 0;
}

template <class T>
std::string_view conversion_tables::verify_index(const fmt::bmp_index& bmp,
                                                 const fmt::astral_index& astral) const {
  const auto fits = [&](std::uint64_t offset, std::uint64_t size) {
    return offset % 16 == 0 && offset <= size_ && size <= size_ - offset;
  };
  // At most 256 blocks are needed, one for each high byte of a BMP code point. The view below is
  // read only once these ranges hold.
  if (bmp.block_count == 0 || bmp.block_count > 256 ||
      !fits(bmp.blocks_offset, 256 * sizeof(std::uint16_t)) ||
      !fits(bmp.values_offset, std::uint64_t{bmp.block_count} * 256 * sizeof(T)) ||
      !fits(astral.offset, std::uint64_t{astral.count} * sizeof(fmt::astral_value))) {
    return "an index lies outside the bytes";
  }
  const bmp_view<T> view = bmp_of<T>(bmp);
  for (std::uint32_t b = 0; b < 256; ++b) {
    if (view.blocks[b] >= bmp.block_count) return "an index names a block it lacks";
  }
  for (std::uint32_t i = 0; i < 256; ++i) {
    if (view.values[i] != T{}) return "an index's block of zeros is not";
  }
  const auto* above = reinterpret_cast<const fmt::astral_value*>(base_ + astral.offset);
  for (std::uint32_t i = 0; i < astral.count; ++i) {
    // Besides order, this refuses 0 as a value, so the list's count is exactly the number of code
    // points above the BMP that have one; verify_config counts on that.
    if (above[i].code_point < 0x10000 || above[i].code_point > 0x10FFFF || above[i].value == 0 ||
        (i > 0 && above[i - 1].code_point >= above[i].code_point)) {
      return "an index's list above the BMP is out of order";
    }
  }
  return {};
}

// Expects the entries of table t to be already checked for bounds and order. It compares index and
// entries in both directions, so neither a missing nor a stray index value passes.
std::string_view conversion_tables::verify_first_keys(std::uint32_t t) const {
  const fmt::table& table = tables_[t];
  if (const std::string_view wrong =
          verify_index<std::uint32_t>(table.first_keys, table.astral_first_keys);
      !wrong.empty()) {
    return wrong;
  }
  const std::span<const entry> all = entries(t);
  const auto first_key = [&](char32_t c) {
    return c < 0x10000 ? first_keys(t)[c] : astral_first_key(t, c);
  };
  // Every entry is found from its first code point, at the first entry with it...
  for (std::uint32_t e = 0; e < all.size(); ++e) {
    const char32_t c = key(all[e])[0];
    const std::uint32_t at = first_key(c);
    // With keys starting A, A, B the index must give A 1 and B 3. A value of 2 for A fails at
    // entry 0, as 1 > 0; a value of 2 for B fails because entry 1 starts with A. The test at - 1 >
    // e also keeps the reads that follow inside the table.
    if (at == 0 || at - 1 > e || key(all[at - 1])[0] != c || (at > 1 && key(all[at - 2])[0] == c)) {
      return "a table's index of first keys is wrong";
    }
  }
  // ...and the index names nothing else.
  const bmp_view<std::uint32_t> bmp = first_keys(t);
  for (char32_t c = 0; c < 0x10000; ++c) {
    const std::uint32_t at = bmp[c];
    if (at != 0 && (at > all.size() || key(all[at - 1])[0] != c)) {
      return "a table's index of first keys is wrong";
    }
  }
  const auto* above =
      reinterpret_cast<const fmt::astral_value*>(base_ + table.astral_first_keys.offset);
  for (std::uint32_t i = 0; i < table.astral_first_keys.count; ++i) {
    // The value can't be 0 here, since verify_index has refused that, so subtracting 1 doesn't
    // wrap.
    if (above[i].value > all.size() || key(all[above[i].value - 1])[0] != above[i].code_point) {
      return "a table's index of first keys is wrong";
    }
  }
  return {};
}

std::string_view conversion_tables::verify_config(const config& conf) const {
  if (conf.used_count == 0 || conf.used_count > fmt::kMaxUsedTables) {
    return "a configuration uses no table or too many";
  }
  const auto used = [&](std::uint32_t t) {
    return std::find(conf.used, conf.used + conf.used_count, t) != conf.used + conf.used_count;
  };
  // Must precede the loop that calls entries(conf.used[u]), which does no range check of its own.
  for (std::uint32_t u = 0; u < conf.used_count; ++u) {
    if (conf.used[u] >= header_->table_count) return "a configuration uses no table";
  }
  if (!used(conf.segmentation)) return "a configuration's flags leave out a table";
  for (std::uint32_t s = 0; s < conf.step_count; ++s) {
    for (const std::uint32_t t : conf.steps[s]) {
      if (t != fmt::kNoTable && !used(t)) return "a configuration's flags leave out a table";
    }
  }
  if (const std::string_view wrong = verify_index<std::uint8_t>(conf.flags, conf.astral_flags);
      !wrong.empty()) {
    return wrong;
  }
  // The flags as the tables give them, compared both ways.
  std::map<char32_t, std::uint8_t> expected;
  for (std::uint32_t u = 0; u < conf.used_count; ++u) {
    for (const entry& e : entries(conf.used[u])) {
      const std::u32string_view k = key(e);
      // A two-character key XY in used[1] gives X 0x02 and, from the loop below, kInKey, so 0x82;
      // Y gets 0x80 alone. With at most seven tables, the table bits never reach kInKey.
      expected[k[0]] |= static_cast<std::uint8_t>(1u << u);
      for (const char32_t c : k) expected[c] |= fmt::kInKey;
    }
  }
  const auto flag = [&](char32_t c) {
    return c < 0x10000 ? flags(conf)[c] : astral_flags(conf, c);
  };
  for (const auto& [c, bits] : expected) {
    if (flag(c) != bits) return "a configuration's flags are wrong";
  }
  const bmp_view<std::uint8_t> bmp = flags(conf);
  std::size_t set = 0;
  for (char32_t c = 0; c < 0x10000; ++c) set += bmp[c] != 0;
  // The expected code points all have flags that are not 0 and were matched above, so equal counts
  // leave no room for extra ones. If 3 are expected and 4 are stored, one belongs to no key.
  if (set + conf.astral_flags.count != expected.size()) return "a configuration's flags are wrong";
  return {};
}

// A linear search in which the first match wins. The pointer leads into the viewed bytes and lives
// only as long as they do.
const conversion_tables::config* conversion_tables::find_config(std::string_view name) const {
  for (std::uint32_t c = 0; c < header_->config_count; ++c) {
    if (std::string_view(configs_[c].name) == name) return &configs_[c];
  }
  return nullptr;
}

}  // namespace cipin
