// conversion_format: the byte layout of the compiled conversion tables (OpenCC's dictionaries and
// the configurations that chain them), shared by their reader (conversion_tables.h) and their
// writer (tools/model_compiler/conversion_builder.h). Like the segmentation model, the bytes are
// used in place: every section is naturally aligned and little-endian.
#pragma once

#include <cstdint>

namespace cipin::conversion_format {

inline constexpr char kMagic[8] = {'c', 'i', 'p', 'i', 'n', 'o', 'c', 'c'};
inline constexpr std::uint32_t kVersion = 1;

// A configuration converts in steps; each step tries a group of tables in order, and the first
// table with any key at a place wins there (with its longest key).
inline constexpr std::uint32_t kMaxSteps = 4;
inline constexpr std::uint32_t kMaxGroup = 4;
inline constexpr std::uint32_t kNoTable = 0xFFFFFFFF;
// Keys are short phrases: the longest of OpenCC's has 14 characters.
inline constexpr std::uint32_t kMaxKeyLength = 64;
inline constexpr std::uint32_t kNameSlot = 16;

// A key and the value that replaces it, both `length` code points (every entry keeps its length,
// which is what lets a converted text be mapped back to the original character by character),
// as offsets into the code point pool. A table's entries are sorted by key, code point by code
// point, and no key is there twice.
struct entry {
  std::uint32_t key;
  std::uint32_t value;
  std::uint32_t length;  // 1..kMaxKeyLength
  std::uint32_t unused;  // 0
};

struct table {
  std::uint32_t first_entry;  // into the entries
  std::uint32_t entry_count;
  std::uint32_t max_key_length;  // of its keys; 0 for an empty table
  std::uint32_t unused;          // 0
};

struct config {
  char name[kNameSlot];        // "t2s", NUL-padded; the last byte is always 0
  std::uint32_t segmentation;  // the table whose longest keys cut the text into segments
  std::uint32_t step_count;    // 1..kMaxSteps
  // Each step's group, its unused places kNoTable; a group has at least one table.
  std::uint32_t steps[kMaxSteps][kMaxGroup];
};

struct header {
  char magic[8];
  std::uint32_t version;
  std::uint32_t table_count;
  std::uint32_t entry_count;
  std::uint32_t config_count;
  std::uint32_t code_point_count;
  std::uint32_t unused;  // 0
  // Byte offsets from the start; each a multiple of 16.
  std::uint64_t tables_offset;       // table[table_count]
  std::uint64_t entries_offset;      // entry[entry_count]
  std::uint64_t configs_offset;      // config[config_count]
  std::uint64_t code_points_offset;  // char32_t[code_point_count]
  std::uint64_t total_size;
  // Where the tables came from (package, version, checksum), UTF-8, ended by the first NUL; the
  // last byte is always 0.
  char source[256];
};

}  // namespace cipin::conversion_format
