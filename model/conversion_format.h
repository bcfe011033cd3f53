// conversion_format: the byte layout of the compiled conversion tables (OpenCC's dictionaries and
// the configurations that chain them), shared by their reader (conversion_tables.h) and their
// writer (tools/model_compiler/conversion_builder.h). Like the segmentation model, the bytes are
// used in place: every section is naturally aligned and little-endian.
#pragma once

#include <cstdint>

namespace cipin::conversion_format {

inline constexpr char kMagic[8] = {'c', 'i', 'p', 'i', 'n', 'o', 'c', 'c'};
inline constexpr std::uint32_t kVersion = 2;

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

// A value for each code point of the BMP, most of them 0, in blocks of 256: blocks[c >> 8] is
// the block that holds c's value, values[block * 256 + (c & 0xFF)]; block 0 holds zeros only, so
// that the few dozen blocks the tables' keys touch are all that is stored. Above the BMP, the
// code points with a value are listed, sorted.
struct bmp_index {
  std::uint64_t blocks_offset;  // uint16_t[256]
  std::uint64_t values_offset;  // the value type[block_count * 256]
  std::uint32_t block_count;    // 1.. (block 0 included)
  std::uint32_t unused;         // 0
};
struct astral_value {
  std::uint32_t code_point;
  std::uint32_t value;
};
struct astral_index {
  std::uint64_t offset;  // astral_value[count], sorted by code point, no value 0
  std::uint32_t count;
  std::uint32_t unused;  // 0
};

struct table {
  std::uint32_t first_entry;  // into the entries
  std::uint32_t entry_count;
  std::uint32_t max_key_length;  // of its keys; 0 for an empty table
  std::uint32_t unused;          // 0
  // Where the keys that start with each code point begin: 1 + the index of the first such entry
  // in the table, 0 for none (uint32_t values).
  bmp_index first_keys;
  astral_index astral_first_keys;
};

// A configuration's flags give each table it uses a bit (used[i] has bit 1 << i) that is set on
// the code points a key of that table starts with, and kInKey on every code point some key of
// those tables holds: a converter looks a character up once to know what may start there.
inline constexpr std::uint32_t kMaxUsedTables = 7;
inline constexpr std::uint8_t kInKey = 0x80;

struct config {
  char name[kNameSlot];        // "t2s", NUL-padded; the last byte is always 0
  std::uint32_t segmentation;  // the table whose longest keys cut the text into segments
  std::uint32_t step_count;    // 1..kMaxSteps
  // Each step's group, its unused places kNoTable; a group has at least one table.
  std::uint32_t steps[kMaxSteps][kMaxGroup];
  // The tables it uses, the segmentation's first, then the steps' in order, each once.
  std::uint32_t used_count;  // 1..kMaxUsedTables
  std::uint32_t used[kMaxUsedTables];
  bmp_index flags;  // uint8_t values
  astral_index astral_flags;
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
  // last byte is always 0. The indexes of tables and configurations lie after the code points.
  char source[256];
};

}  // namespace cipin::conversion_format
