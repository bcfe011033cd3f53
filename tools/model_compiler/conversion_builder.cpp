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
    const std::string_view first_value = line.substr(tab + 1, line.find(' ', tab + 1) - tab - 1);
    if (!decode_utf8(line.substr(0, tab), key) || !decode_utf8(first_value, value)) {
      return located(src.name, line_no, "invalid UTF-8");
    }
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
    if (!entries.emplace(key, value).second) {
      return located(src.name, line_no,
                     "\"" + std::string(line.substr(0, tab)) + "\" is in the table twice");
    }
  }
  return {};
}

template <class T>
void put(std::vector<std::byte>& bytes, std::uint64_t offset, const T& value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

std::uint64_t aligned(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

}  // namespace

compiled_conversion compile_conversion(std::span<const conversion_table_source> tables,
                                       std::span<const conversion_config_source> configs,
                                       std::string_view provenance) {
  compiled_conversion out;
  fmt::header h{};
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
    fmt::table record{static_cast<std::uint32_t>(entries.size()),
                      static_cast<std::uint32_t>(read.size()), 0, 0};
    for (const auto& [key, value] : read) {
      const auto length = static_cast<std::uint32_t>(key.size());
      entries.push_back({static_cast<std::uint32_t>(pool.size()),
                         static_cast<std::uint32_t>(pool.size() + length), length, 0});
      pool += key;
      pool += value;
      record.max_key_length = std::max(record.max_key_length, length);
    }
    table_records.push_back(record);
  }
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
    for (std::size_t s = 0; s < src.steps.size(); ++s) {
      const std::vector<std::string_view>& group = src.steps[s];
      if (group.empty() || group.size() > fmt::kMaxGroup) {
        out.error = name + ": a step tries 1 to 4 tables";
        return out;
      }
      std::fill(std::begin(record.steps[s]), std::end(record.steps[s]), fmt::kNoTable);
      for (std::size_t g = 0; g < group.size(); ++g) {
        record.steps[s][g] = table_index(group[g]);
        if (record.steps[s][g] == fmt::kNoTable) {
          out.error = name + ": no table is called " + std::string(group[g]);
          return out;
        }
      }
    }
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
  h.tables_offset = aligned(sizeof h);
  h.entries_offset = aligned(h.tables_offset + table_records.size() * sizeof(fmt::table));
  h.configs_offset = aligned(h.entries_offset + entries.size() * sizeof(fmt::entry));
  h.code_points_offset = aligned(h.configs_offset + config_records.size() * sizeof(fmt::config));
  h.total_size = aligned(h.code_points_offset + pool.size() * sizeof(char32_t));
  std::memcpy(h.source, provenance.data(), provenance.size());

  std::vector<std::byte> bytes(h.total_size);
  put(bytes, 0, h);
  if (!table_records.empty()) {
    std::memcpy(bytes.data() + h.tables_offset, table_records.data(),
                table_records.size() * sizeof(fmt::table));
  }
  if (!entries.empty()) {
    std::memcpy(bytes.data() + h.entries_offset, entries.data(),
                entries.size() * sizeof(fmt::entry));
  }
  if (!config_records.empty()) {
    std::memcpy(bytes.data() + h.configs_offset, config_records.data(),
                config_records.size() * sizeof(fmt::config));
  }
  if (!pool.empty()) {
    std::memcpy(bytes.data() + h.code_points_offset, pool.data(), pool.size() * sizeof(char32_t));
  }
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
