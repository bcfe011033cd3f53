/*
 * Parses tables of key and value text, resolves the configurations that name them, and lays
 * everything out as one block of bytes found through offsets in a header. Entries from all tables
 * share one array and one pool of code points, and records refer to them by index. Sections are
 * appended first with unfinished records; the lookup indexes follow, and the records and header
 * are then written again with the offsets learned on the way. The finished block is opened and
 * verified through the reader's own class before it is handed out.
 */
#include "tools/model_compiler/conversion_builder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

#include "model/conversion_format.h"
#include "model/conversion_tables.h"
#include "tools/model_compiler/compiler_io.h"

namespace cipin {
namespace {

namespace fmt = conversion_format;

// read_table: the entries of one table, by key.
std::string read_table(const conversion_table_source& src,
                       std::map<std::u32string, std::u32string>& entries) {
  // Parsing stops at the first bad line, whose number counts from 1. The map leaves the entries
  // sorted by code point, an order the first-key index built later depends on.
  std::string_view text = src.text;
  std::size_t line_no = 0;
  std::u32string key, value;
  while (!text.empty()) {
    ++line_no;
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    const std::size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string_view::npos || tab + 1 == line.size()) {
      return located(src.name, line_no, "expected \"KEY<TAB>VALUE...\"");
    }
    // Without a space, `find` gives npos and the count stays huge, so `substr` runs to the end of
    // the line. For "后<TAB>後 后" the tab is at byte 3 and the space at 7, so 7 - 3 - 1 = 3 bytes
    // are taken: "後".
    const std::string_view first_value = line.substr(tab + 1, line.find(' ', tab + 1) - tab - 1);
    if (!decode_utf8(line.substr(0, tab), key) || !decode_utf8(first_value, value)) {
      return located(src.name, line_no, "invalid UTF-8");
    }
    // This catches a value part that begins with a space; a line ending right at the tab was
    // already turned away above.
    if (first_value.empty()) return located(src.name, line_no, "the first value is empty");
    if (key.size() > fmt::kMaxKeyLength) {
      return located(src.name, line_no, "the key is longer than 64 characters");
    }
    if (value.size() != key.size()) {
      return located(src.name, line_no,
                     "\"" + std::string(line.substr(0, tab)) + "\" becomes \"" +
                         std::string(first_value) +
                         "\", which has another number of characters: converted text could "
                         "not be mapped back to the original");
    }
    // `emplace` leaves an existing key untouched and returns false, so a repeated key is reported
    // instead of one value silently winning.
    if (!entries.emplace(key, value).second) {
      return located(src.name, line_no,
                     "\"" + std::string(line.substr(0, tab)) + "\" is in the table twice");
    }
  }
  return {};
}

// writer: the bytes of the tables, each section appended at a multiple of 16.
class writer {
 public:
  template <class T>
  std::uint64_t append(std::span<const T> items) {
    // Rounds up to a multiple of 16: with 20 bytes written, (20 + 15) & ~15 = 32, and `resize`
    // fills the 12 bytes of padding with zeros.
    const std::uint64_t at = (bytes_.size() + 15) & ~std::uint64_t{15};
    bytes_.resize(at + items.size_bytes());
    if (!items.empty()) std::memcpy(bytes_.data() + at, items.data(), items.size_bytes());
    return at;
  }
  template <class T>
  void put(std::uint64_t at, const T& item) {
    // Overwrites bytes that an earlier `append` reserved; it does not grow the buffer, so `at`
    // must come from such an offset.
    std::memcpy(bytes_.data() + at, &item, sizeof item);
  }
  std::vector<std::byte> take() {
    // The end is padded too, so the total size is a multiple of 16. The buffer is moved out, which
    // makes this the writer's last call.
    bytes_.resize((bytes_.size() + 15) & ~std::size_t{15});
    return std::move(bytes_);
  }

 private:
  std::vector<std::byte> bytes_;
};

// write_index: the values of `values` (by code point, none 0) as a BMP index and a list above it.
template <class T>
void write_index(writer& w, const std::map<char32_t, T>& values, fmt::bmp_index& bmp,
                 fmt::astral_index& astral) {
  // A high byte with no values keeps block number 0 and so shares the block of zeros. That is why
  // no value may be 0: a lookup could not tell it from absence.
  std::vector<std::uint16_t> blocks(256, 0);
  std::vector<T> bmp_values(256, T{});  // block 0: zeros
  std::vector<fmt::astral_value> above;
  for (const auto& [c, value] : values) {
    if (c >= 0x10000) {
      above.push_back({static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(value)});
      continue;
    }
    if (blocks[c >> 8] == 0) {
      // If U+4E2D comes first, `bmp_values` holds 256 items, so blocks[0x4E] becomes 1 and the
      // value lands at 1 * 256 + 0x2D = 301.
      blocks[c >> 8] = static_cast<std::uint16_t>(bmp_values.size() / 256);
      bmp_values.resize(bmp_values.size() + 256, T{});
    }
    bmp_values[std::size_t{blocks[c >> 8]} * 256 + (c & 0xFF)] = value;
  }
  bmp.blocks_offset = w.append(std::span<const std::uint16_t>(blocks));
  bmp.values_offset = w.append(std::span<const T>(bmp_values));
  bmp.block_count = static_cast<std::uint32_t>(bmp_values.size() / 256);
  // The map was walked in ascending order, so this list is sorted by code point.
  astral.offset = w.append(std::span<const fmt::astral_value>(above));
  astral.count = static_cast<std::uint32_t>(above.size());
}

}  // namespace

compiled_conversion compile_conversion(std::span<const conversion_table_source> tables,
                                       std::span<const conversion_config_source> configs,
                                       std::string_view provenance) {
  compiled_conversion out;
  fmt::header h{};
  // A text that fills the whole field is refused as well, so at least one zero byte from `h{}`
  // remains after it.
  if (provenance.size() >= sizeof h.source) {
    out.error = "the source text is longer than 255 bytes";
    return out;
  }
  std::vector<fmt::table> table_records;
  std::vector<fmt::entry> entries;
  std::u32string pool;
  for (const conversion_table_source& src : tables) {
    std::map<std::u32string, std::u32string> read;
    if (std::string error = read_table(src, read); !error.empty()) {
      out.error = std::move(error);
      return out;
    }
    fmt::table record{};
    record.first_entry = static_cast<std::uint32_t>(entries.size());
    record.entry_count = static_cast<std::uint32_t>(read.size());
    for (const auto& [key, value] : read) {
      const auto length = static_cast<std::uint32_t>(key.size());
      // The key and its value lie side by side in the pool, and one length serves both because
      // `read_table` insists on equal sizes. With 10 code points in the pool, a key of 2 starts at
      // 10, its value at 12 and the next key at 14.
      entries.push_back({static_cast<std::uint32_t>(pool.size()),
                         static_cast<std::uint32_t>(pool.size() + length), length, 0});
      pool += key;
      pool += value;
      record.max_key_length = std::max(record.max_key_length, length);
    }
    table_records.push_back(record);
  }
  // The position of a name in `tables` is also its position in `table_records`, so the result can
  // index either.
  const auto table_index = [&](std::string_view name) -> std::uint32_t {
    for (std::size_t t = 0; t < tables.size(); ++t) {
      if (tables[t].name == name) return static_cast<std::uint32_t>(t);
    }
    return fmt::kNoTable;
  };
  std::vector<fmt::config> config_records;
  for (const conversion_config_source& src : configs) {
    fmt::config record{};
    const std::string name(src.name);
    if (name.empty() || name.size() >= fmt::kNameSlot) {
      out.error = "the configuration name \"" + name + "\" is empty or longer than 15 bytes";
      return out;
    }
    std::memcpy(record.name, name.data(), name.size());
    record.segmentation = table_index(src.segmentation);
    if (record.segmentation == fmt::kNoTable) {
      out.error = name + ": no table is called " + std::string(src.segmentation);
      return out;
    }
    if (src.steps.empty() || src.steps.size() > fmt::kMaxSteps) {
      out.error = name + ": a configuration has 1 to 4 steps";
      return out;
    }
    record.step_count = static_cast<std::uint32_t>(src.steps.size());
    // Collects the distinct tables of this configuration; naming one again costs no slot. The
    // position in `used` matters, since table u is later marked by bit 1 << u in the flags. With
    // segmentation A and steps {A, B} and {C}, `used` is A, B, C and C has bit 4.
    const auto use = [&](std::uint32_t t) {
      for (std::uint32_t u = 0; u < record.used_count; ++u) {
        if (record.used[u] == t) return true;
      }
      if (record.used_count == fmt::kMaxUsedTables) return false;
      record.used[record.used_count++] = t;
      return true;
    };
    // Going first gives the segmentation table position 0, and the result can be ignored because
    // the list is still empty.
    use(record.segmentation);
    for (std::size_t s = 0; s < src.steps.size(); ++s) {
      const std::vector<std::string_view>& group = src.steps[s];
      if (group.empty() || group.size() > fmt::kMaxGroup) {
        out.error = name + ": a step tries 1 to 4 tables";
        return out;
      }
      // Index 0 is a real table, so unused places must hold kNoTable, not the zeros of `record{}`.
      std::fill(std::begin(record.steps[s]), std::end(record.steps[s]), fmt::kNoTable);
      for (std::size_t g = 0; g < group.size(); ++g) {
        record.steps[s][g] = table_index(group[g]);
        if (record.steps[s][g] == fmt::kNoTable) {
          out.error = name + ": no table is called " + std::string(group[g]);
          return out;
        }
        if (!use(record.steps[s][g])) {
          out.error = name + ": a configuration uses at most 7 tables";
          return out;
        }
      }
    }
    // Steps beyond the last are blanked for the same reason as unused places within a group.
    for (std::size_t s = src.steps.size(); s < fmt::kMaxSteps; ++s) {
      std::fill(std::begin(record.steps[s]), std::end(record.steps[s]), fmt::kNoTable);
    }
    config_records.push_back(record);
  }

  std::memcpy(h.magic, fmt::kMagic, sizeof h.magic);
  h.version = fmt::kVersion;
  h.table_count = static_cast<std::uint32_t>(table_records.size());
  h.entry_count = static_cast<std::uint32_t>(entries.size());
  h.config_count = static_cast<std::uint32_t>(config_records.size());
  h.code_point_count = static_cast<std::uint32_t>(pool.size());
  std::memcpy(h.source, provenance.data(), provenance.size());
  writer w;
  // Holds the place at offset 0; the section offsets and total size are still unset and reach the
  // bytes with the copy made after `take`.
  w.append(std::span<const fmt::header>(&h, 1));
  h.tables_offset = w.append(std::span<const fmt::table>(table_records));
  h.entries_offset = w.append(std::span<const fmt::entry>(entries));
  h.configs_offset = w.append(std::span<const fmt::config>(config_records));
  h.code_points_offset = w.append(std::span<const char32_t>(pool.data(), pool.size()));
  // Each table's first keys, and each configuration's flags.
  const auto first_of = [&](const fmt::entry& e) { return pool[e.key]; };
  for (fmt::table& t : table_records) {
    std::map<char32_t, std::uint32_t> first_keys;
    for (std::uint32_t e = 0; e < t.entry_count; ++e) {
      // `try_emplace` keeps the first entry seen, and sorted keys put those with the same first
      // character together, so this marks where the run begins. It is counted from 1 within the
      // table, as 0 means none: keys 一, 一下, 丁 give 一 → 1 and 丁 → 3.
      first_keys.try_emplace(first_of(entries[t.first_entry + e]), e + 1);
    }
    write_index(w, first_keys, t.first_keys, t.astral_first_keys);
  }
  for (fmt::config& c : config_records) {
    std::map<char32_t, std::uint8_t> flags;
    for (std::uint32_t u = 0; u < c.used_count; ++u) {
      const fmt::table& t = table_records[c.used[u]];
      for (std::uint32_t e = 0; e < t.entry_count; ++e) {
        const fmt::entry& entry = entries[t.first_entry + e];
        // The first character of a key gets the table's bit, and every character of the key gets
        // kInKey. For a table at u = 1 with key "AB", A ends with 2 | kInKey and B with kInKey
        // alone.
        flags[pool[entry.key]] |= static_cast<std::uint8_t>(1u << u);
        for (std::uint32_t k = 0; k < entry.length; ++k) flags[pool[entry.key + k]] |= fmt::kInKey;
      }
    }
    write_index(w, flags, c.flags, c.astral_flags);
  }
  // `write_index` filled in offsets and counts after these records were appended, so they are
  // stored again over the first copies.
  for (std::size_t t = 0; t < table_records.size(); ++t) {
    w.put(h.tables_offset + t * sizeof(fmt::table), table_records[t]);
  }
  for (std::size_t c = 0; c < config_records.size(); ++c) {
    w.put(h.configs_offset + c * sizeof(fmt::config), config_records[c]);
  }
  std::vector<std::byte> bytes = w.take();
  // The size is known once `take` has added the final padding, so the header is completed and
  // copied last.
  h.total_size = bytes.size();
  std::memcpy(bytes.data(), &h, sizeof h);
  const std::optional<conversion_tables> viewed = conversion_tables::view(bytes);
  if (!viewed) {
    out.error = "the tables written cannot be read back";
    return out;
  }
  if (const std::string_view wrong = viewed->verify(); !wrong.empty()) {
    out.error = "the tables written are unsound: " + std::string(wrong);
    return out;
  }
  out.bytes = std::move(bytes);
  return out;
}

}  // namespace cipin
