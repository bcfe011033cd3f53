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
  // the compiler verified them (verify) before they were embedded, and they are trusted as
  // written; a build whose header or sections' places are wrong aborts at the first call.
  static const conversion_tables& builtin();

  // view: the tables held in `bytes`, which must stay alive and unchanged while they are used;
  // nullopt when the header is not one of this version or a section lies outside the bytes.
  // O(1): the sections are trusted; bytes from elsewhere must pass verify() first.
  static std::optional<conversion_tables> view(std::span<const std::byte> bytes);

  // verify: "" when every section is sound (each entry inside the pool with its key and value
  // of its length, both valid code points; each table's keys sorted and distinct, and its index
  // of first keys exact; each configuration naming tables that exist, and its flags exact),
  // else what is wrong first. O(size · log).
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

  // A BMP index (conversion_format::bmp_index) in place: index[c] for c below 0x10000.
  template <class T>
  struct bmp_view {
    const std::uint16_t* blocks;
    const T* values;
    T operator[](char32_t c) const {
      return values[std::size_t{blocks[c >> 8]} * 256 + (c & 0xFF)];
    }
  };

  // first_keys: where the keys of table `t` that start with each BMP code point begin: 1 + the
  // index of the first in entries(t), 0 for none. astral_first_key: the same above the BMP,
  // O(log n).
  bmp_view<std::uint32_t> first_keys(std::uint32_t t) const {
    return bmp_of<std::uint32_t>(tables_[t].first_keys);
  }
  std::uint32_t astral_first_key(std::uint32_t t, char32_t c) const {
    return astral_of(tables_[t].astral_first_keys, c);
  }

  // flags: the flags of each BMP code point in configuration `conf` (conversion_format.h);
  // astral_flags: the same above the BMP, O(log n).
  bmp_view<std::uint8_t> flags(const config& conf) const {
    return bmp_of<std::uint8_t>(conf.flags);
  }
  std::uint8_t astral_flags(const config& conf, char32_t c) const {
    return static_cast<std::uint8_t>(astral_of(conf.astral_flags, c));
  }

  // source: where the tables came from ("opencc 1.1.6+ds1-1, sha256 ..." for the built-in ones).
  std::string_view source() const { return header_->source; }

 private:
  conversion_tables() = default;
  template <class T>
  bmp_view<T> bmp_of(const conversion_format::bmp_index& index) const {
    return {reinterpret_cast<const std::uint16_t*>(base_ + index.blocks_offset),
            reinterpret_cast<const T*>(base_ + index.values_offset)};
  }
  std::uint32_t astral_of(const conversion_format::astral_index& index, char32_t c) const;
  // verify_index: "" when `index` lies inside the bytes with its blocks in range and block 0
  // all zeros, and its list above the BMP sorted without a 0.
  template <class T>
  std::string_view verify_index(const conversion_format::bmp_index& bmp,
                                const conversion_format::astral_index& astral) const;
  std::string_view verify_first_keys(std::uint32_t t) const;
  std::string_view verify_config(const config& conf) const;
  const std::byte* base_ = nullptr;
  std::size_t size_ = 0;
  const conversion_format::header* header_ = nullptr;
  const conversion_format::table* tables_ = nullptr;
  const entry* entries_ = nullptr;
  const config* configs_ = nullptr;
  const char32_t* code_points_ = nullptr;
};

}  // namespace cipin
