#include "tools/model_compiler/model_builder.h"

#include <unicode/utf8.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>

#include "model/idf_table.h"
#include "model/model.h"
#include "model/model_format.h"
#include "model/plain_text.h"
#include "tools/model_compiler/compiler_io.h"
#include "tools/model_compiler/double_array_builder.h"
#include "tools/model_compiler/python_table.h"

namespace cipin {
namespace {

namespace fmt = model_format;

struct dictionary {
  std::unordered_map<std::u32string, std::uint64_t> figures;
  std::unordered_map<std::u32string, std::string> tags;
  std::uint64_t total = 0;
};

std::string read_dictionary(const model_source& src, dictionary& dict) {
  std::string_view text = src.text;
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  std::size_t line_no = 0;
  std::u32string word;
  while (!text.empty()) {
    ++line_no;
    std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);

    std::string_view fields[4];
    std::size_t count = 0;
    for (std::string_view rest = line; count < 4;) {
      std::size_t space = rest.find(' ');
      fields[count++] = rest.substr(0, space);
      if (space == std::string_view::npos) break;
      rest.remove_prefix(space + 1);
    }
    if (count < 2 || count > 3 || fields[0].empty()) {
      return located(src.name, line_no, "expected \"word figure [tag]\"");
    }
    std::uint64_t figure = 0;
    auto [end, ec] = std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), figure);
    if (fields[1].empty() || ec != std::errc{} || end != fields[1].data() + fields[1].size()) {
      return located(src.name, line_no, "the figure is not a whole decimal number");
    }
    if (!decode_utf8(fields[0], word)) return located(src.name, line_no, "invalid UTF-8");
    dict.figures[word] = figure;
    if (count == 3) dict.tags[word] = std::string(fields[2]);
    if (figure > UINT64_MAX / 2 - dict.total) return located(src.name, line_no, "figures overflow");
    dict.total += figure;
  }
  if (dict.total == 0) return located(src.name, line_no, "the figures sum to 0");
  return {};
}

bool is_ascii_alnum(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

int state_of(const std::u32string& key) {
  if (key.size() != 1) return -1;
  switch (key[0]) {
    case U'B':
      return fmt::kB;
    case U'E':
      return fmt::kE;
    case U'M':
      return fmt::kM;
    case U'S':
      return fmt::kS;
    default:
      return -1;
  }
}

struct hmm_tables {
  double start[fmt::kStates];
  double trans[fmt::kStates][fmt::kStates];
  std::vector<double> emit;  // [kHanCount][kStates]
};

// The entries of a table's top-level dict keyed by state, or an error.
std::string by_state(const model_source& src, const python_table& table, bool nested,
                     const python_value* (&out)[fmt::kStates]) {
  std::fill(std::begin(out), std::end(out), nullptr);
  if (!table.error.empty()) return std::string(src.name) + ":" + table.error;
  if (!table.value.is_dict()) return located(src.name, table.value.line, "P must be a dict");
  for (const auto& [key, key_tuple, value] : table.value.entries) {
    int s = state_of(key);
    if (s < 0) return located(src.name, value.line, "states are B, E, M and S");
    if (nested ? !value.is_dict() : value.is != python_value::kind::number) {
      return located(src.name, value.line, nested ? "expected a dict" : "expected a number");
    }
    out[s] = &value;
  }
  return {};
}

std::string read_tables(const model_sources& sources, hmm_tables& hmm) {
  const python_value* start[fmt::kStates];
  python_table start_table = parse_python_table(sources.prob_start.text);
  if (auto e = by_state(sources.prob_start, start_table, false, start); !e.empty()) return e;
  for (int s = 0; s < fmt::kStates; ++s) {
    if (!start[s]) return located(sources.prob_start.name, 1, "a state is missing");
    hmm.start[s] = start[s]->number;
  }

  const python_value* trans[fmt::kStates];
  python_table trans_table = parse_python_table(sources.prob_trans.text);
  if (auto e = by_state(sources.prob_trans, trans_table, true, trans); !e.empty()) return e;
  for (auto& row : hmm.trans) std::fill(std::begin(row), std::end(row), fmt::kMissingLogProb);
  for (int from = 0; from < fmt::kStates; ++from) {
    if (!trans[from]) continue;
    for (const auto& [key, key_tuple, value] : trans[from]->entries) {
      int to = state_of(key);
      if (to < 0 || value.is != python_value::kind::number) {
        return located(sources.prob_trans.name, value.line, "expected state: number");
      }
      hmm.trans[from][to] = value.number;
    }
  }
  static constexpr int kAllowed[][2] = {{fmt::kB, fmt::kE}, {fmt::kB, fmt::kM}, {fmt::kE, fmt::kB},
                                        {fmt::kE, fmt::kS}, {fmt::kM, fmt::kE}, {fmt::kM, fmt::kM},
                                        {fmt::kS, fmt::kB}, {fmt::kS, fmt::kS}};
  for (auto [from, to] : kAllowed) {
    if (hmm.trans[from][to] == fmt::kMissingLogProb) {
      return located(sources.prob_trans.name, 1, "a transition between allowed states is missing");
    }
  }

  const python_value* emit[fmt::kStates];
  python_table emit_table = parse_python_table(sources.prob_emit.text);
  if (auto e = by_state(sources.prob_emit, emit_table, true, emit); !e.empty()) return e;
  hmm.emit.assign(std::size_t{fmt::kHanCount} * fmt::kStates, fmt::kMissingLogProb);
  for (int s = 0; s < fmt::kStates; ++s) {
    if (!emit[s]) continue;
    for (const auto& [key, key_tuple, value] : emit[s]->entries) {
      if (key.size() != 1 || value.is != python_value::kind::number) {
        return located(sources.prob_emit.name, value.line, "expected character: number");
      }
      // Only Han runs are labelled, so no other character's emission is ever looked up.
      if (key[0] < fmt::kHanFirst || key[0] > fmt::kHanLast) continue;
      hmm.emit[std::size_t{key[0] - fmt::kHanFirst} * fmt::kStates + s] = value.number;
    }
  }
  return {};
}

std::string utf8_of(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    char buffer[4];
    std::int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, 4, static_cast<UChar32>(c), error);
    if (error) return {};
    out.append(buffer, static_cast<std::size_t>(length));
  }
  return out;
}

// A state of the tagging HMM as its tables name it: a letter and a tag.
using pos_key = std::pair<int, std::string>;

struct pos_tables {
  std::vector<pos_key> states;  // sorted: a state's index is its place here
  std::vector<double> start;
  std::vector<std::vector<std::pair<std::uint8_t, double>>> trans_into;  // by state, by source
  // By Han character: state (with kAllowedBit) -> log-probability.
  std::vector<std::map<std::uint16_t, double>> emit;
};

bool pos_key_of(const python_entry& entry, pos_key& key) {
  if (entry.key_tuple.size() != 2) return false;
  const int letter = state_of(entry.key_tuple[0]);
  std::string tag = utf8_of(entry.key_tuple[1]);
  if (letter < 0 || tag.empty() || tag.size() > fmt::kMaxTagBytes) return false;
  key = {letter, std::move(tag)};
  return true;
}

std::string read_pos_tables(const model_sources& sources, pos_tables& pos) {
  constexpr std::string_view kState =
      "a state is a tuple of a letter (B, E, M or S) and a tag of 1 to 7 bytes";
  auto table_of = [](const model_source& src, python_table& table) -> std::string {
    table = parse_python_table(src.text);
    if (!table.error.empty()) return std::string(src.name) + ":" + table.error;
    if (!table.value.is_dict()) return located(src.name, table.value.line, "P must be a dict");
    return {};
  };
  // Every state is a key of the transitions, as the reference takes its states from them.
  python_table trans;
  if (auto e = table_of(sources.pos_trans, trans); !e.empty()) return e;
  std::map<pos_key, int> index;
  for (const python_entry& entry : trans.value.entries) {
    pos_key key;
    if (!pos_key_of(entry, key)) return located(sources.pos_trans.name, entry.value.line, kState);
    index.emplace(std::move(key), 0);
  }
  if (index.empty() || index.size() > fmt::kMaxPosStates) {
    return located(sources.pos_trans.name, 1, "expected 1 to 256 states");
  }
  for (auto& [key, i] : index) {
    i = static_cast<int>(pos.states.size());
    pos.states.push_back(key);
  }
  const std::size_t n = pos.states.size();
  auto find = [&](const python_entry& entry, int& state) {
    pos_key key;
    if (!pos_key_of(entry, key)) return false;
    auto it = index.find(key);
    if (it == index.end()) return false;
    state = it->second;
    return true;
  };
  constexpr std::string_view kUnknown = "expected a state that the transitions name";

  pos.trans_into.assign(n, {});
  for (const python_entry& entry : trans.value.entries) {
    int from = 0;
    find(entry, from);
    if (!entry.value.is_dict())
      return located(sources.pos_trans.name, entry.value.line, "expected a dict");
    for (const python_entry& to_entry : entry.value.entries) {
      int to = 0;
      if (!find(to_entry, to))
        return located(sources.pos_trans.name, to_entry.value.line, kUnknown);
      if (to_entry.value.is != python_value::kind::number) {
        return located(sources.pos_trans.name, to_entry.value.line, "expected a number");
      }
      pos.trans_into[to].emplace_back(static_cast<std::uint8_t>(from), to_entry.value.number);
    }
  }
  for (auto& into : pos.trans_into) std::sort(into.begin(), into.end());

  python_table start;
  if (auto e = table_of(sources.pos_start, start); !e.empty()) return e;
  pos.start.assign(n, std::numeric_limits<double>::quiet_NaN());
  for (const python_entry& entry : start.value.entries) {
    int state = 0;
    if (!find(entry, state)) return located(sources.pos_start.name, entry.value.line, kUnknown);
    if (entry.value.is != python_value::kind::number) {
      return located(sources.pos_start.name, entry.value.line, "expected a number");
    }
    pos.start[state] = entry.value.number;
  }
  if (std::any_of(pos.start.begin(), pos.start.end(), [](double p) { return std::isnan(p); })) {
    return located(sources.pos_start.name, 1, "a state has no start probability");
  }

  pos.emit.assign(fmt::kHanCount, {});
  python_table emit;
  if (auto e = table_of(sources.pos_emit, emit); !e.empty()) return e;
  for (const python_entry& entry : emit.value.entries) {
    int state = 0;
    if (!find(entry, state)) return located(sources.pos_emit.name, entry.value.line, kUnknown);
    if (!entry.value.is_dict())
      return located(sources.pos_emit.name, entry.value.line, "expected a dict");
    for (const python_entry& c : entry.value.entries) {
      if (c.key.size() != 1 || c.value.is != python_value::kind::number) {
        return located(sources.pos_emit.name, c.value.line, "expected character: number");
      }
      // Only Han runs are labelled, so no other character's emission is ever looked up.
      if (c.key[0] < fmt::kHanFirst || c.key[0] > fmt::kHanLast) continue;
      pos.emit[c.key[0] - fmt::kHanFirst][static_cast<std::uint16_t>(state)] = c.value.number;
    }
  }

  python_table allowed;
  if (auto e = table_of(sources.char_state_tab, allowed); !e.empty()) return e;
  for (const python_entry& entry : allowed.value.entries) {
    if (entry.key.size() != 1 || entry.value.is != python_value::kind::tuple) {
      return located(sources.char_state_tab.name, entry.value.line,
                     "expected character: (state, ...)");
    }
    if (entry.key[0] < fmt::kHanFirst || entry.key[0] > fmt::kHanLast) continue;
    if (entry.value.items.empty()) {
      return located(sources.char_state_tab.name, entry.value.line, "a character allows no state");
    }
    std::map<std::uint16_t, double> states;
    for (const python_value& item : entry.value.items) {
      python_entry as_key;
      if (item.is == python_value::kind::tuple) {
        for (const python_value& part : item.items) {
          if (part.is == python_value::kind::string) as_key.key_tuple.push_back(part.text);
        }
      }
      int state = 0;
      if (as_key.key_tuple.size() != item.items.size() || !find(as_key, state)) {
        return located(sources.char_state_tab.name, item.line, kUnknown);
      }
      states[static_cast<std::uint16_t>(state)] = fmt::kMissingLogProb;
    }
    auto& row = pos.emit[entry.key[0] - fmt::kHanFirst];
    for (const auto& [state, unused] : states) {
      auto it = row.find(state);
      const double p = it == row.end() ? fmt::kMissingLogProb : it->second;
      if (it != row.end()) row.erase(it);
      row[static_cast<std::uint16_t>(state | fmt::kAllowedBit)] = p;
    }
  }
  return {};
}

// The keyword table as the model stores it: its words in byte order, and each value as an
// index into its distinct values.
struct keyword_table {
  std::vector<std::pair<std::string, double>> words;  // sorted bytewise
  std::vector<double> values;                         // distinct, sorted
  std::unordered_map<double, std::uint16_t> value_index;
  double median = 0;
};

std::string read_idf(const model_source& src, keyword_table& idf) {
  idf_table table;
  std::string_view text = src.text;
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  for (std::size_t line_no = 1; !text.empty(); ++line_no) {
    const std::size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (!add_idf_line(line, table)) return located(src.name, line_no, "expected \"word idf\"");
    // Past the word a line is ASCII, so the word is UTF-8 when the line is.
    std::u32string decoded;
    if (!decode_utf8(line, decoded)) return located(src.name, line_no, "invalid UTF-8");
  }
  settle_median(table);
  idf.median = table.median;
  const std::unordered_map<std::string, double>& values = table.values;
  idf.words.assign(values.begin(), values.end());
  std::sort(idf.words.begin(), idf.words.end());
  std::vector<double> sorted;
  for (const auto& [word, value] : idf.words) sorted.push_back(value);
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (sorted.size() > fmt::kMaxIdfValues) {
    return std::string(src.name) + ": more than " + std::to_string(fmt::kMaxIdfValues) +
           " distinct values";
  }
  idf.values = sorted;
  for (std::size_t v = 0; v < sorted.size(); ++v) {
    idf.value_index[sorted[v]] = static_cast<std::uint16_t>(v);
  }
  if (idf.words.size() > (std::size_t{1} << 30)) return std::string(src.name) + ": too many words";
  return {};
}

// Trie symbols: 1.. by how often a character occurs in the dictionary's words, so the root's
// children pack densely.
struct symbol_table {
  std::uint32_t count = 0;
  std::vector<std::uint16_t> bmp = std::vector<std::uint16_t>(0x10000, 0);
  std::vector<fmt::astral_symbol> astral;  // sorted by code point
  std::unordered_map<char32_t, std::uint32_t> of;
};

std::string assign_symbols(const dictionary& dict, std::string_view name, symbol_table& symbols) {
  std::unordered_map<char32_t, std::uint64_t> occurrences;
  for (const auto& [word, figure] : dict.figures) {
    for (char32_t c : word) ++occurrences[c];
  }
  std::vector<std::pair<char32_t, std::uint64_t>> by_count(occurrences.begin(), occurrences.end());
  std::sort(by_count.begin(), by_count.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  if (by_count.size() >= 0xFFFF) return std::string(name) + ": too many distinct characters";
  symbols.count = static_cast<std::uint32_t>(by_count.size());
  for (std::uint32_t i = 0; i < symbols.count; ++i) {
    const char32_t c = by_count[i].first;
    symbols.of[c] = i + 1;
    if (c < 0x10000) {
      symbols.bmp[c] = static_cast<std::uint16_t>(i + 1);
    } else {
      symbols.astral.push_back({static_cast<std::uint32_t>(c), i + 1});
    }
  }
  std::sort(symbols.astral.begin(), symbols.astral.end(),
            [](const auto& a, const auto& b) { return a.code_point < b.code_point; });
  return {};
}

// The trie's keys, sorted: each word's symbols and its weight ln(f) - ln(T).
std::vector<trie_key> make_keys(const dictionary& dict, const symbol_table& symbols,
                                double log_total, const std::vector<std::string>& tag_names) {
  std::vector<trie_key> keys;
  keys.reserve(dict.figures.size());
  for (const auto& [word, figure] : dict.figures) {
    trie_key key{{},
                 figure > 0 ? std::log(static_cast<double>(figure)) - log_total : fmt::kNotAWord};
    if (auto tag = dict.tags.find(word); tag != dict.tags.end()) {
      key.tag = static_cast<std::uint8_t>(
          std::lower_bound(tag_names.begin(), tag_names.end(), tag->second) - tag_names.begin() +
          1);
    }
    for (char32_t c : word) key.symbols.push_back(symbols.of.at(c));
    keys.push_back(std::move(key));
  }
  std::sort(keys.begin(), keys.end(),
            [](const trie_key& a, const trie_key& b) { return a.symbols < b.symbols; });
  return keys;
}

// The trie packed into units, each distinct weight given one entry of the weight table.
struct packed_trie {
  std::vector<fmt::unit> units;
  std::vector<std::uint8_t> tags;  // by unit
  // index 0: not a word
  std::vector<double> weights{-std::numeric_limits<double>::infinity()};
};

std::string pack_trie(const std::vector<trie_unit>& trie, std::string_view name,
                      packed_trie& packed) {
  if (trie.size() > fmt::kMaxUnits) return std::string(name) + ": too many words for the trie";
  std::unordered_map<double, std::uint32_t> weight_index;
  packed.units.resize(trie.size());
  packed.tags.resize(trie.size());
  for (std::size_t s = 0; s < trie.size(); ++s) {
    packed.tags[s] = trie[s].tag;
    std::uint32_t index = 0;
    if (trie[s].weight != fmt::kNotAWord) {
      auto [it, fresh] = weight_index.try_emplace(
          trie[s].weight, static_cast<std::uint32_t>(packed.weights.size()));
      if (fresh) packed.weights.push_back(trie[s].weight);
      index = it->second;
    }
    packed.units[s] =
        fmt::make_unit(static_cast<std::uint32_t>(trie[s].base), trie[s].check, index);
  }
  if (packed.weights.size() > fmt::kMaxWeights) {
    return std::string(name) + ": too many distinct figures";
  }
  return {};
}

std::size_t align16(std::size_t n) { return (n + 15) & ~std::size_t{15}; }

template <class T>
void put(std::vector<std::byte>& bytes, std::size_t offset, const T* data, std::size_t count) {
  if (count) std::memcpy(bytes.data() + offset, data, count * sizeof(T));
}

// The model's bytes: the header `h` (its counts and offsets filled in here) and the sections, each
// starting at a multiple of 16.
struct tagging {
  std::vector<char> tag_names;  // kTagSlot bytes each
  std::vector<fmt::pos_state> states;
  std::vector<double> start;
  std::vector<std::uint32_t> trans_begin;
  std::vector<std::uint8_t> trans_from;
  std::vector<double> trans_prob;
  std::vector<std::uint32_t> emit_begin = std::vector<std::uint32_t>(fmt::kHanCount + 1, 0);
  std::vector<std::uint16_t> emit_state;
  std::vector<double> emit_prob;
  std::vector<std::uint32_t> idf_begin{0};
  std::vector<char> idf_words;
  std::vector<double> idf_values;  // distinct
  std::vector<std::uint16_t> idf_value_index;
  std::uint32_t idf_slot_bits = 0;
  std::vector<std::uint32_t> idf_slots{0};
};

tagging flatten(const std::vector<std::string>& tag_names, const pos_tables& pos,
                const keyword_table& idf) {
  tagging t;
  t.tag_names.assign(tag_names.size() * fmt::kTagSlot, '\0');
  for (std::size_t i = 0; i < tag_names.size(); ++i) {
    std::copy(tag_names[i].begin(), tag_names[i].end(), t.tag_names.begin() + i * fmt::kTagSlot);
  }
  auto tag_index = [&](const std::string& tag) {
    return static_cast<std::uint8_t>(std::lower_bound(tag_names.begin(), tag_names.end(), tag) -
                                     tag_names.begin());
  };
  t.trans_begin.push_back(0);
  for (std::size_t s = 0; s < pos.states.size(); ++s) {
    t.states.push_back(
        {static_cast<std::uint8_t>(pos.states[s].first), tag_index(pos.states[s].second)});
    t.start.push_back(pos.start[s]);
    for (const auto& [from, p] : pos.trans_into[s]) {
      t.trans_from.push_back(from);
      t.trans_prob.push_back(p);
    }
    t.trans_begin.push_back(static_cast<std::uint32_t>(t.trans_from.size()));
  }
  if (!pos.states.empty()) {
    for (std::size_t c = 0; c < fmt::kHanCount; ++c) {
      std::vector<std::pair<std::uint16_t, double>> row(pos.emit[c].begin(), pos.emit[c].end());
      std::sort(row.begin(), row.end(),
                [](const auto& a, const auto& b) { return (a.first & 0xFF) < (b.first & 0xFF); });
      for (const auto& [state, p] : row) {
        t.emit_state.push_back(state);
        t.emit_prob.push_back(p);
      }
      t.emit_begin[c + 1] = static_cast<std::uint32_t>(t.emit_state.size());
    }
  }
  for (const auto& [word, value] : idf.words) {
    t.idf_words.insert(t.idf_words.end(), word.begin(), word.end());
    t.idf_begin.push_back(static_cast<std::uint32_t>(t.idf_words.size()));
    t.idf_value_index.push_back(idf.value_index.at(value));
  }
  t.idf_values = idf.values;
  while ((std::size_t{3} << t.idf_slot_bits) < 4 * idf.words.size()) ++t.idf_slot_bits;
  const std::size_t mask = (std::size_t{1} << t.idf_slot_bits) - 1;
  t.idf_slots.assign(mask + 1, 0);
  for (std::size_t w = 0; w < idf.words.size(); ++w) {
    const std::string& word = idf.words[w].first;
    std::size_t i = fmt::idf_first_slot(word, t.idf_slot_bits);
    while (t.idf_slots[i] != 0) i = (i + 1) & mask;
    t.idf_slots[i] = static_cast<std::uint32_t>(w + 1);
  }
  return t;
}

std::vector<std::byte> lay_out(fmt::header h, const symbol_table& symbols, const packed_trie& trie,
                               const hmm_tables& hmm, const tagging& tags) {
  std::memcpy(h.magic, fmt::kMagic, sizeof h.magic);
  h.version = fmt::kVersion;
  h.symbol_count = symbols.count;
  h.unit_count = static_cast<std::uint32_t>(trie.units.size());
  h.astral_count = static_cast<std::uint32_t>(symbols.astral.size());
  h.weight_count = static_cast<std::uint32_t>(trie.weights.size());
  h.units_offset = align16(sizeof h);
  h.weights_offset = align16(h.units_offset + trie.units.size() * sizeof(fmt::unit));
  h.bmp_symbols_offset = align16(h.weights_offset + trie.weights.size() * sizeof(double));
  h.astral_offset = align16(h.bmp_symbols_offset + symbols.bmp.size() * sizeof(std::uint16_t));
  h.emit_offset = align16(h.astral_offset + symbols.astral.size() * sizeof(fmt::astral_symbol));
  std::size_t end = h.emit_offset + hmm.emit.size() * sizeof(double);
  // Places each section of `data` after the last, at a multiple of 16.
  auto section = [&end](const auto& data) {
    const std::size_t offset = align16(end);
    end = offset + data.size() * sizeof(data[0]);
    return offset;
  };
  h.tag_count = static_cast<std::uint32_t>(tags.tag_names.size() / fmt::kTagSlot);
  h.pos_state_count = static_cast<std::uint32_t>(tags.states.size());
  h.pos_trans_count = static_cast<std::uint32_t>(tags.trans_from.size());
  h.pos_emit_count = static_cast<std::uint32_t>(tags.emit_state.size());
  h.idf_count = static_cast<std::uint32_t>(tags.idf_value_index.size());
  h.idf_value_count = static_cast<std::uint32_t>(tags.idf_values.size());
  h.word_tags_offset = section(trie.tags);
  h.tag_names_offset = section(tags.tag_names);
  h.pos_states_offset = section(tags.states);
  h.pos_start_offset = section(tags.start);
  h.pos_trans_begin_offset = section(tags.trans_begin);
  h.pos_trans_from_offset = section(tags.trans_from);
  h.pos_trans_prob_offset = section(tags.trans_prob);
  h.pos_emit_begin_offset = section(tags.emit_begin);
  h.pos_emit_state_offset = section(tags.emit_state);
  h.pos_emit_prob_offset = section(tags.emit_prob);
  h.idf_begin_offset = section(tags.idf_begin);
  h.idf_words_offset = section(tags.idf_words);
  h.idf_values_offset = section(tags.idf_values);
  h.idf_value_index_offset = section(tags.idf_value_index);
  h.idf_slot_bits = tags.idf_slot_bits;
  h.idf_slots_offset = section(tags.idf_slots);
  h.total_size = align16(end);

  std::vector<std::byte> bytes(h.total_size, std::byte{0});
  put(bytes, 0, &h, 1);
  put(bytes, h.units_offset, trie.units.data(), trie.units.size());
  put(bytes, h.weights_offset, trie.weights.data(), trie.weights.size());
  put(bytes, h.bmp_symbols_offset, symbols.bmp.data(), symbols.bmp.size());
  put(bytes, h.astral_offset, symbols.astral.data(), symbols.astral.size());
  put(bytes, h.emit_offset, hmm.emit.data(), hmm.emit.size());
  put(bytes, h.word_tags_offset, trie.tags.data(), trie.tags.size());
  put(bytes, h.tag_names_offset, tags.tag_names.data(), tags.tag_names.size());
  put(bytes, h.pos_states_offset, tags.states.data(), tags.states.size());
  put(bytes, h.pos_start_offset, tags.start.data(), tags.start.size());
  put(bytes, h.pos_trans_begin_offset, tags.trans_begin.data(), tags.trans_begin.size());
  put(bytes, h.pos_trans_from_offset, tags.trans_from.data(), tags.trans_from.size());
  put(bytes, h.pos_trans_prob_offset, tags.trans_prob.data(), tags.trans_prob.size());
  put(bytes, h.pos_emit_begin_offset, tags.emit_begin.data(), tags.emit_begin.size());
  put(bytes, h.pos_emit_state_offset, tags.emit_state.data(), tags.emit_state.size());
  put(bytes, h.pos_emit_prob_offset, tags.emit_prob.data(), tags.emit_prob.size());
  put(bytes, h.idf_begin_offset, tags.idf_begin.data(), tags.idf_begin.size());
  put(bytes, h.idf_words_offset, tags.idf_words.data(), tags.idf_words.size());
  put(bytes, h.idf_values_offset, tags.idf_values.data(), tags.idf_values.size());
  put(bytes, h.idf_value_index_offset, tags.idf_value_index.data(), tags.idf_value_index.size());
  put(bytes, h.idf_slots_offset, tags.idf_slots.data(), tags.idf_slots.size());
  return bytes;
}

}  // namespace

compiled_model compile_model(const model_sources& sources) {
  compiled_model out;
  const std::string_view dict_name = sources.dict.name;
  dictionary dict;
  if (out.error = read_dictionary(sources.dict, dict); !out.error.empty()) return out;
  hmm_tables hmm;
  if (out.error = read_tables(sources, hmm); !out.error.empty()) return out;
  pos_tables pos;
  const int pos_sources = !sources.pos_start.name.empty() + !sources.pos_trans.name.empty() +
                          !sources.pos_emit.name.empty() + !sources.char_state_tab.name.empty();
  if (pos_sources != 0 && pos_sources != 4) {
    out.error = "the tagging tables come all four or not at all";
    return out;
  }
  if (pos_sources == 4) {
    if (out.error = read_pos_tables(sources, pos); !out.error.empty()) return out;
  }
  keyword_table idf;
  if (!sources.idf.name.empty()) {
    if (out.error = read_idf(sources.idf, idf); !out.error.empty()) return out;
  }
  std::vector<std::string> tag_names;
  for (const auto& [word, tag] : dict.tags) tag_names.push_back(tag);
  for (const pos_key& state : pos.states) tag_names.push_back(state.second);
  std::sort(tag_names.begin(), tag_names.end());
  tag_names.erase(std::unique(tag_names.begin(), tag_names.end()), tag_names.end());
  for (const std::string& tag : tag_names) {
    std::u32string decoded;
    if (tag.empty() || tag.size() > fmt::kMaxTagBytes || !decode_utf8(tag, decoded)) {
      out.error = std::string(dict_name) + ": the tag \"" + tag + "\" is not 1 to " +
                  std::to_string(fmt::kMaxTagBytes) + " bytes of UTF-8";
      return out;
    }
  }
  if (tag_names.size() > fmt::kMaxTags) {
    out.error = std::string(dict_name) + ": more than " + std::to_string(fmt::kMaxTags) + " tags";
    return out;
  }

  std::size_t max_word_length = 0;
  bool ascii_alnum_words = false;
  for (const auto& [word, figure] : dict.figures) {
    max_word_length = std::max(max_word_length, word.size());
    ascii_alnum_words |= figure > 0 && std::all_of(word.begin(), word.end(), is_ascii_alnum);
  }
  if (max_word_length > fmt::kMaxWordLength) {
    out.error = std::string(dict_name) + ": a word is longer than " +
                std::to_string(fmt::kMaxWordLength) + " characters";
    return out;
  }
  symbol_table symbols;
  if (out.error = assign_symbols(dict, dict_name, symbols); !out.error.empty()) return out;
  const double log_total = std::log(static_cast<double>(dict.total));
  packed_trie trie;
  out.error =
      pack_trie(build_double_array(make_keys(dict, symbols, log_total, tag_names), symbols.count),
                dict_name, trie);
  if (!out.error.empty()) return out;

  fmt::header h{};
  h.max_word_length = static_cast<std::uint32_t>(max_word_length);
  h.ascii_alnum_words = ascii_alnum_words ? 1 : 0;
  h.log_total = log_total;
  if (sources.provenance.size() >= sizeof h.source) {
    out.error = "the provenance is longer than " + std::to_string(sizeof h.source - 1) + " bytes";
    return out;
  }
  std::copy(sources.provenance.begin(), sources.provenance.end(), h.source);
  std::copy(std::begin(hmm.start), std::end(hmm.start), h.start);
  std::memcpy(h.trans, hmm.trans, sizeof h.trans);
  h.median_idf = idf.median;
  out.bytes = lay_out(h, symbols, trie, hmm, flatten(tag_names, pos, idf));

  // What is written is read back as the program will read it.
  const std::optional<model> written = model::view(out.bytes);
  const std::string_view fault = written ? written->verify() : "its header is wrong";
  if (!fault.empty()) {
    out.error = "the compiled model is unsound: " + std::string(fault);
    out.bytes.clear();
  }
  return out;
}

}  // namespace cipin
