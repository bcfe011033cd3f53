#include "segment/script_converter.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace cipin {
namespace {

bool is_unified_ideograph(UChar32 c) {
  return (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0x3400 && u_hasBinaryProperty(c, UCHAR_UNIFIED_IDEOGRAPH));
}

// read_at: the code point at byte `at` of `text` (-1 for an ill-formed sequence), moving `at`
// past it.
inline UChar32 read_at(std::string_view text, std::int32_t& at) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data()) + at;
  const std::uint8_t lead = bytes[0];
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  // Most of a Chinese text: three bytes, with a lead that allows any continuation (E0 and ED
  // limit theirs, and go the long way).
  if (lead >= 0xE1 && lead != 0xED && lead <= 0xEF &&
      static_cast<std::size_t>(at) + 2 < text.size() && (bytes[1] & 0xC0) == 0x80 &&
      (bytes[2] & 0xC0) == 0x80) {
    at += 3;
    return ((lead & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F);
  }
  UChar32 c;
  U8_NEXT(text.data(), at, static_cast<std::int32_t>(text.size()), c);
  return c;
}

}  // namespace

std::size_t converted_text::original_offset(std::size_t converted) const {
  // The last shift at or before `converted`.
  const auto after =
      std::upper_bound(shifts_.begin(), shifts_.end(), converted,
                       [](std::size_t offset, const std::pair<std::size_t, std::size_t>& s) {
                         return offset < s.first;
                       });
  if (after == shifts_.begin()) return converted;
  const auto& [from, to] = *(after - 1);
  return converted - from + to;
}

script_converter::script_converter(std::string_view config, const conversion_tables& tables)
    : tables_(&tables), bmp_flags_(0x10000, 0) {
  const conversion_tables::config* found = tables.find_config(config);
  if (!found) {
    throw std::invalid_argument("no conversion is called \"" + std::string(config) + "\"");
  }
  // Index every table first, so that the pointers below stay put.
  std::vector<std::uint32_t> used{found->segmentation};
  for (std::uint32_t s = 0; s < found->step_count; ++s) {
    for (const std::uint32_t t : found->steps[s]) {
      if (t != conversion_format::kNoTable &&
          std::find(used.begin(), used.end(), t) == used.end()) {
        used.push_back(t);
      }
    }
  }
  if (used.size() > 7) throw std::invalid_argument("a conversion uses more than 7 tables");
  const auto mark = [this](char32_t c, std::uint8_t bit) {
    if (c < 0x10000) {
      bmp_flags_[c] |= bit;
    } else {
      astral_flags_[c] |= bit;
    }
  };
  indexes_.resize(used.size());
  for (std::size_t i = 0; i < used.size(); ++i) {
    index& ix = indexes_[i];
    ix.table = used[i];
    ix.bit = static_cast<std::uint8_t>(1u << i);
    ix.bmp.assign(0x10000, 0);
    const std::span<const conversion_tables::entry> entries = tables.entries(ix.table);
    for (std::uint32_t e = 0; e < entries.size();) {
      // Sorted by key: the keys that share a first code point are together.
      const char32_t first = tables.key(entries[e])[0];
      std::uint32_t end = e + 1;
      while (end < entries.size() && tables.key(entries[end])[0] == first) ++end;
      ix.ranges.emplace_back(e, end);
      const auto slot = static_cast<std::uint32_t>(ix.ranges.size());
      if (first < 0x10000) {
        ix.bmp[first] = slot;
      } else {
        ix.astral.emplace(first, slot);
      }
      mark(first, ix.bit);
      e = end;
    }
    for (const conversion_tables::entry& entry : entries) {
      for (const char32_t c : tables.key(entry)) mark(c, kInKey);
    }
  }
  segmentation_ = &index_of(found->segmentation);
  for (std::uint32_t s = 0; s < found->step_count; ++s) {
    std::vector<const index*> group;
    for (const std::uint32_t t : found->steps[s]) {
      if (t != conversion_format::kNoTable) group.push_back(&index_of(t));
    }
    steps_.push_back(std::move(group));
  }
}

const script_converter::index& script_converter::index_of(std::uint32_t table) const {
  return *std::find_if(indexes_.begin(), indexes_.end(),
                       [table](const index& ix) { return ix.table == table; });
}

const conversion_tables::entry* script_converter::longest(const index& ix, const std::int32_t* at,
                                                          const std::int32_t* end) const {
  const std::int32_t c = *at;
  std::uint32_t slot = 0;
  if (c < 0x10000) {
    slot = ix.bmp[static_cast<std::size_t>(c)];
  } else if (const auto found = ix.astral.find(static_cast<char32_t>(c));
             found != ix.astral.end()) {
    slot = found->second;
  }
  if (slot == 0) return nullptr;
  const auto [begin, stop] = ix.ranges[slot - 1];
  const std::span<const conversion_tables::entry> entries = tables_->entries(ix.table);
  const auto room = static_cast<std::size_t>(end - at);
  const conversion_tables::entry* best = nullptr;
  for (std::uint32_t e = begin; e < stop; ++e) {
    const conversion_tables::entry& entry = entries[e];
    if (entry.length > room || (best && entry.length <= best->length)) continue;
    const std::u32string_view key = tables_->key(entry);
    std::size_t k = 1;
    while (k < key.size() && static_cast<char32_t>(at[k]) == key[k] && at[k] >= 0) ++k;
    if (k == key.size()) best = &entry;
  }
  return best;
}

void script_converter::convert(std::string_view text, converted_text& out) const {
  convert(text, out, nullptr);
}

void script_converter::convert(std::string_view text, converted_text& out, han_count* han) const {
  out.original_ = text;
  out.changed_ = false;
  out.shifts_.clear();
  out.text_.clear();
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("a text to convert is 4 GiB or more");
  }
  // A character in no key is never changed, and no key reaches across it: the text falls apart
  // at such characters into runs that convert on their own, and most characters (ASCII, and
  // every Han character the tables do not name) cost one look-up.
  std::size_t copied_to = 0;  // bytes of `text` up to here are in out.text_, when changed_
  const auto n = static_cast<std::int32_t>(text.size());
  std::vector<std::int32_t>& run = out.read_;
  std::vector<std::uint32_t>& starts = out.starts_;
  for (std::int32_t i = 0; i < n;) {
    std::int32_t next = i;
    UChar32 c = read_at(text, next);
    if (han && is_unified_ideograph(c)) ++han->han;
    if (!(flags_of(c) & kInKey)) {
      i = next;
      continue;
    }
    run.clear();
    starts.clear();
    do {
      starts.push_back(static_cast<std::uint32_t>(i));
      run.push_back(c);
      i = next;
      if (i == n) break;
      next = i;
      c = read_at(text, next);
      if (han && (flags_of(c) & kInKey) && is_unified_ideograph(c)) ++han->han;
    } while (flags_of(c) & kInKey);
    starts.push_back(static_cast<std::uint32_t>(i));
    convert_run(out);
    // Write the characters the run changed, and what lies before each.
    const std::int32_t* const read = run.data();
    const std::int32_t* const converted = out.code_points_.data();
    for (std::size_t k = 0; k < run.size(); ++k) {
      if (converted[k] == read[k]) continue;
      if (han && is_unified_ideograph(read[k])) ++han->changed;
      std::string& written = out.text_;
      if (!out.changed_) {
        written.reserve(text.size() + text.size() / 8);
        out.changed_ = true;
      }
      written.append(text, copied_to, starts[k] - copied_to);
      char bytes[4];
      std::int32_t length = 0;
      U8_APPEND_UNSAFE(bytes, length, converted[k]);  // every value is a code point (verify)
      written.append(bytes, static_cast<std::size_t>(length));
      copied_to = starts[k + 1];
      if (static_cast<std::uint32_t>(length) != starts[k + 1] - starts[k]) {
        out.shifts_.emplace_back(written.size(), copied_to);
      }
    }
  }
  if (out.changed_) out.text_.append(text, copied_to, text.size() - copied_to);
}

void script_converter::convert_run(converted_text& out) const {
  // Segments: the longest key of the segmentation table, or the characters between them.
  const std::vector<std::int32_t>& read = out.read_;
  const std::int32_t* const chars = read.data();
  const std::size_t count = read.size();
  std::vector<std::uint32_t>& ends = out.segment_ends_;
  ends.clear();
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < count;) {
    const conversion_tables::entry* key = (flags_of(chars[i]) & segmentation_->bit)
                                              ? longest(*segmentation_, chars + i, chars + count)
                                              : nullptr;
    if (!key) {
      ++i;
      continue;
    }
    if (run_start < i) ends.push_back(static_cast<std::uint32_t>(i));
    i += key->length;
    ends.push_back(static_cast<std::uint32_t>(i));
    run_start = i;
  }
  if (run_start < count) ends.push_back(static_cast<std::uint32_t>(count));

  // The chain, step by step, each segment from its start; values keep the length, so each step
  // rewrites the characters in place.
  std::vector<std::int32_t>& converted = out.code_points_;
  converted.assign(read.begin(), read.end());
  std::int32_t* const cp = converted.data();
  for (const std::vector<const index*>& group : steps_) {
    std::size_t begin = 0;
    for (const std::uint32_t end : ends) {
      for (std::size_t i = begin; i < end;) {
        const std::uint8_t flags = flags_of(cp[i]);
        const conversion_tables::entry* key = nullptr;
        for (const index* ix : group) {
          if ((flags & ix->bit) && (key = longest(*ix, cp + i, cp + end))) break;
        }
        if (!key) {
          ++i;
          continue;
        }
        const std::u32string_view value = tables_->value(*key);
        for (std::size_t k = 0; k < value.size(); ++k) {
          cp[i + k] = static_cast<std::int32_t>(value[k]);
        }
        i += key->length;
      }
      begin = end;
    }
  }
}

std::string script_converter::convert_word(std::string_view word) const {
  converted_text converted;
  convert(word, converted);
  return std::string(converted.text());
}

script_converter::han_count script_converter::changed_han(std::string_view text,
                                                          converted_text& scratch) const {
  han_count count;
  convert(text, scratch, &count);
  return count;
}

}  // namespace cipin
