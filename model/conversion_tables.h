// conversion_tables: a read-only view of the compiled tables that turn traditional Chinese into
// simplified (OpenCC's dictionaries, and its configurations "t2s", "tw2s" and "hk2s" that chain
// them). script_converter (segment/) does the converting; this is only the data.
//
// Used in place like the segmentation model: viewing parses nothing and allocates nothing; a
// view is a few pointers, cheap to copy and safe to share between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "model/conversion_format.h"

namespace cipin {

class conversion_tables {
 public:
  // builtin: the tables compiled from OpenCC's data and embedded in this executable. Never fails:
  // a build whose tables are damaged aborts at the first call.
  static const conversion_tables& builtin();

  // view: the tables held in `bytes`, which must stay alive and unchanged while they are used;
  // nullopt when the header is not one of this version or a section lies outside the bytes.
  // O(1): the sections are trusted; bytes from elsewhere must pass verify() first.
  static std::optional<conversion_tables> view(std::span<const std::byte> bytes);

  // verify: "" when every section is sound (each entry inside the pool with its key and value
  // of its length, both valid code points; each table's keys sorted and distinct; each
  // configuration naming tables that exist), else what is wrong first. O(size).
  std::string_view verify() const;

  using entry = conversion_format::entry;
  using config = conversion_format::config;

  // entries: table `t`'s entries (t < table_count()), sorted by key.
  std::span<const entry> entries(std::uint32_t t) const {
    const conversion_format::table& table = tables_[t];
    return {entries_ + table.first_entry, table.entry_count};
  }
  std::uint32_t max_key_length(std::uint32_t t) const { return tables_[t].max_key_length; }
  std::uint32_t table_count() const { return header_->table_count; }

  // key, value: the code points of an entry.
  std::u32string_view key(const entry& e) const { return {code_points_ + e.key, e.length}; }
  std::u32string_view value(const entry& e) const { return {code_points_ + e.value, e.length}; }

  // find_config: the configuration called `name` ("t2s"), or null.
  const config* find_config(std::string_view name) const;

  // source: where the tables came from ("opencc 1.1.6+ds1-1, sha256 ..." for the built-in ones).
  std::string_view source() const { return header_->source; }

 private:
  conversion_tables() = default;
  const conversion_format::header* header_ = nullptr;
  const conversion_format::table* tables_ = nullptr;
  const entry* entries_ = nullptr;
  const config* configs_ = nullptr;
  const char32_t* code_points_ = nullptr;
};

}  // namespace cipin
