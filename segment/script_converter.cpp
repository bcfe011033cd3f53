#include "segment/script_converter.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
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
[[gnu::always_inline]] inline UChar32 read_at(std::string_view text, std::size_t& at) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data()) + at;
  const std::uint8_t lead = bytes[0];
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  // Most of a Chinese text: three bytes, with a lead that allows any continuation (E0 and ED
  // limit theirs, and go the long way); both continuation bytes are 10xxxxxx.
  if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && at + 2 < text.size() &&
      ((bytes[1] ^ 0x80) | (bytes[2] ^ 0x80)) < 0x40) {
    at += 3;
    return ((lead & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F);
  }
  // A window of at most four bytes (the longest sequence) keeps ICU's 32-bit offsets in range,
  // however long the text.
  UChar32 c;
  std::int32_t length = 0;
  U8_NEXT(bytes, length, static_cast<std::int32_t>(std::min<std::size_t>(text.size() - at, 4)), c);
  at += static_cast<std::size_t>(length);
  return c;
}

}  // namespace

void converted_text::replace_slowly(std::size_t begin, std::size_t end, char32_t c) {
  char bytes[4];
  std::int32_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, c);  // every value is a code point (verify)
  const auto size = static_cast<std::size_t>(length);
  if (!changed_) {
    // Nearly every change keeps the character's UTF-8 length: the text is copied whole and
    // changed in place while they do.
    text_.reserve(original_.size() + original_.size() / 8);
    text_.assign(original_);
    in_place_ = true;
    changed_ = true;
  }
  if (in_place_) {
    if (size == end - begin) {
      std::memcpy(text_.data() + begin, bytes, size);
      return;
    }
    // From here on the offsets part: what follows is written after what came before.
    text_.resize(begin);
    copied_to_ = begin;
    in_place_ = false;
  }
  text_.append(original_, copied_to_, begin - copied_to_);
  text_.append(bytes, size);
  copied_to_ = end;
  if (size != end - begin) shifts_.emplace_back(text_.size(), end);
}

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
    : tables_(&tables) {
  config_ = tables.find_config(config);
  if (!config_) {
    throw std::invalid_argument("no conversion is called \"" + std::string(config) + "\"");
  }
  flags_ = tables.flags(*config_);
  // The tables' order and bits are the configuration's own (used[0] is the segmentation's).
  indexes_.resize(config_->used_count);
  for (std::uint32_t u = 0; u < config_->used_count; ++u) {
    index& ix = indexes_[u];
    ix.table = config_->used[u];
    ix.bit = static_cast<std::uint8_t>(1u << u);
    ix.single_only = tables.max_key_length(ix.table) == 1;
    ix.first_keys = tables.first_keys(ix.table);
    ix.entries = tables.entries(ix.table);
  }
  segmentation_ = &index_of(config_->segmentation);
  for (std::uint32_t s = 0; s < config_->step_count; ++s) {
    std::vector<const index*> group;
    for (const std::uint32_t t : config_->steps[s]) {
      if (t != conversion_format::kNoTable) group.push_back(&index_of(t));
    }
    steps_.push_back(std::move(group));
  }
  // OpenCC's t2s: one step, whose first table is the one that cuts segments, the others keyed by
  // single characters. A segment that is a key is then replaced by its value, and no key of the
  // first table starts in the characters between (the segments' cut found none there), so one
  // pass over the text does what segments and steps do.
  one_pass_ = steps_.size() == 1 && steps_[0][0] == segmentation_;
  for (std::size_t t = 1; one_pass_ && t < steps_[0].size(); ++t) {
    one_pass_ = steps_[0][t]->single_only;
  }
  for (char32_t c = 0; c < 0x80; ++c) ascii_in_keys_ = ascii_in_keys_ || flags_[c] != 0;
}

const script_converter::index& script_converter::index_of(std::uint32_t table) const {
  return *std::find_if(indexes_.begin(), indexes_.end(),
                       [table](const index& ix) { return ix.table == table; });
}

std::uint32_t script_converter::first_key(const index& ix, std::int32_t c) const {
  return c < 0x10000 ? ix.first_keys[static_cast<char32_t>(c)]
                     : tables_->astral_first_key(ix.table, static_cast<char32_t>(c));
}

const conversion_tables::entry* script_converter::longest(const index& ix, const std::int32_t* at,
                                                          const std::int32_t* end) const {
  const std::uint32_t first = first_key(ix, *at);
  if (first == 0) return nullptr;
  const std::span<const conversion_tables::entry> entries = ix.entries;
  const auto room = static_cast<std::size_t>(end - at);
  const auto c = static_cast<char32_t>(*at);
  const conversion_tables::entry* best = nullptr;
  // Sorted by key: the keys that start with c are together, from `first` on.
  for (std::uint32_t e = first - 1; e < entries.size(); ++e) {
    const conversion_tables::entry& entry = entries[e];
    const std::u32string_view key = tables_->key(entry);
    if (key[0] != c) break;
    if (entry.length > room || (best && entry.length <= best->length)) continue;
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
  out.in_place_ = false;
  out.copied_to_ = 0;
  out.shifts_.clear();
  out.text_.clear();
  if (one_pass_) {
    convert_in_one_pass(text, out, han);
  } else {
    convert_by_runs(text, out, han);
  }
  if (out.changed_ && !out.in_place_) {
    out.text_.append(text, out.copied_to_, text.size() - out.copied_to_);
  }
}

void script_converter::convert_in_one_pass(std::string_view text, converted_text& out,
                                           han_count* han) const {
  const std::uint8_t segmentation_bit = segmentation_->bit;
  // The tables after the first, each keyed by single characters.
  const index* const* const others = steps_[0].data() + 1;
  const index* const* const others_end = steps_[0].data() + steps_[0].size();
  std::uint8_t character_bits = 0;
  for (const index* const* t = others; t != others_end; ++t) character_bits |= (*t)->bit;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t n = text.size();
  // The characters from a place on, as far as a key has needed them, and where each ends.
  std::int32_t window[conversion_format::kMaxKeyLength];
  std::size_t window_ends[conversion_format::kMaxKeyLength];
  for (std::size_t i = 0; i < n;) {
    if (bytes[i] < 0x80 && !ascii_in_keys_) {
      // No key holds ASCII: skip it eight bytes at a time.
      while (i + 8 <= n) {
        std::uint64_t eight;
        std::memcpy(&eight, bytes + i, 8);
        if (eight & 0x8080808080808080u) break;
        i += 8;
      }
      while (i < n && bytes[i] < 0x80) ++i;
      continue;
    }
    std::size_t next = i;
    const UChar32 c = read_at(text, next);
    if (han && is_unified_ideograph(c)) ++han->han;
    const std::uint8_t f = flags_of(c);
    if (!(f & (segmentation_bit | character_bits))) {
      i = next;
      continue;
    }
    if (f & segmentation_bit) {
      // The longest key that starts here, the characters after c read only as far as a key
      // needs them: most keys fail at their second.
      window[0] = c;
      window_ends[0] = next;
      std::size_t read = 1;
      std::size_t at = next;
      const auto have = [&](std::size_t k) {
        for (; read <= k; ++read) {
          if (at >= n) return false;
          window[read] = read_at(text, at);
          window_ends[read] = at;
        }
        return true;
      };
      const conversion_tables::entry* key = nullptr;
      const std::span<const conversion_tables::entry> entries = segmentation_->entries;
      for (std::uint32_t e = first_key(*segmentation_, c) - 1; e < entries.size(); ++e) {
        const std::u32string_view candidate = tables_->key(entries[e]);
        if (candidate[0] != static_cast<char32_t>(c)) break;
        if (key && candidate.size() <= key->length) continue;
        std::size_t k = 1;
        while (k < candidate.size() && have(k) && window[k] >= 0 &&
               static_cast<char32_t>(window[k]) == candidate[k]) {
          ++k;
        }
        if (k == candidate.size()) key = &entries[e];
      }
      if (key) {
        const std::u32string_view value = tables_->value(*key);
        std::size_t begin = i;
        for (std::size_t k = 0; k < value.size(); ++k) {
          const bool changed = static_cast<std::int32_t>(value[k]) != window[k];
          if (changed) out.replace(begin, window_ends[k], value[k]);
          if (han && (k > 0 && is_unified_ideograph(window[k]))) ++han->han;
          if (han && changed && is_unified_ideograph(window[k])) ++han->changed;
          begin = window_ends[k];
        }
        i = begin;
        continue;
      }
    }
    // The first of the other tables with c as a key (each is keyed by single characters).
    for (const index* const* t = others; t != others_end; ++t) {
      const index& ix = **t;
      if (!(f & ix.bit)) continue;
      const auto value =
          static_cast<std::int32_t>(tables_->value(ix.entries[first_key(ix, c) - 1])[0]);
      if (value != c) {
        out.replace(i, next, static_cast<char32_t>(value));
        if (han && is_unified_ideograph(c)) ++han->changed;
      }
      break;
    }
    i = next;
  }
}

void script_converter::convert_by_runs(std::string_view text, converted_text& out,
                                       han_count* han) const {
  // A character in no key is never changed, and no key reaches across it: the text falls apart
  // at such characters into runs that convert on their own, and most characters (ASCII, and
  // every Han character the tables do not name) cost one look-up.
  const std::size_t n = text.size();
  std::vector<std::int32_t>& run = out.read_;
  std::vector<std::size_t>& starts = out.starts_;
  for (std::size_t i = 0; i < n;) {
    std::size_t next = i;
    UChar32 c = read_at(text, next);
    if (han && is_unified_ideograph(c)) ++han->han;
    if (!(flags_of(c) & kInKey)) {
      i = next;
      continue;
    }
    run.clear();
    starts.clear();
    bool in_key = true;
    do {
      starts.push_back(i);
      run.push_back(c);
      i = next;
      if (i == n) break;
      next = i;
      c = read_at(text, next);
      in_key = (flags_of(c) & kInKey) != 0;
      if (han && in_key && is_unified_ideograph(c)) ++han->han;
    } while (in_key);
    starts.push_back(i);
    convert_run(out);
    // Write the characters the run changed.
    const std::int32_t* const read = run.data();
    const std::int32_t* const converted = out.code_points_.data();
    for (std::size_t k = 0; k < run.size(); ++k) {
      if (converted[k] == read[k]) continue;
      if (han && is_unified_ideograph(read[k])) ++han->changed;
      out.replace(starts[k], starts[k + 1], static_cast<char32_t>(converted[k]));
    }
  }
}

void script_converter::convert_run(converted_text& out) const {
  // Segments: the longest key of the segmentation table, or the characters between them.
  const std::vector<std::int32_t>& read = out.read_;
  const std::int32_t* const chars = read.data();
  const std::size_t count = read.size();
  std::vector<std::size_t>& ends = out.segment_ends_;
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
    if (run_start < i) ends.push_back(i);
    i += key->length;
    ends.push_back(i);
    run_start = i;
  }
  if (run_start < count) ends.push_back(count);

  // The chain, step by step, each segment from its start; values keep the length, so each step
  // rewrites the characters in place.
  std::vector<std::int32_t>& converted = out.code_points_;
  converted.assign(read.begin(), read.end());
  std::int32_t* const cp = converted.data();
  for (const std::vector<const index*>& group : steps_) {
    std::size_t begin = 0;
    for (const std::size_t end : ends) {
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
