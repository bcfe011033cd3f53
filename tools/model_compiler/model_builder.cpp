#include "tools/model_compiler/model_builder.h"

#include <unicode/utf8.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "counting/model.h"
#include "counting/model_format.h"
#include "tools/model_compiler/double_array_builder.h"
#include "tools/model_compiler/python_table.h"

namespace cipin {
namespace {

namespace fmt = model_format;

struct dictionary {
  std::unordered_map<std::u32string, std::uint64_t> figures;
  std::uint64_t total = 0;
};

std::string located(std::string_view name, std::size_t line, std::string_view message) {
  return std::string(name) + ":" + std::to_string(line) + ": " + std::string(message);
}

bool decode_utf8(std::string_view text, std::u32string& out) {
  out.clear();
  for (std::int32_t i = 0, n = static_cast<std::int32_t>(text.size()); i < n;) {
    UChar32 c;
    U8_NEXT(text.data(), i, n, c);
    if (c < 0) return false;
    out.push_back(static_cast<char32_t>(c));
  }
  return true;
}

std::string read_dictionary(const model_source& src, dictionary& dict) {
  std::string_view text = src.text;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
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
  if (!table.value.is_dict) return located(src.name, table.value.line, "P must be a dict");
  for (const auto& [key, value] : table.value.entries) {
    int s = state_of(key);
    if (s < 0) return located(src.name, value.line, "states are B, E, M and S");
    if (value.is_dict != nested) {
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
    for (const auto& [key, value] : trans[from]->entries) {
      int to = state_of(key);
      if (to < 0 || value.is_dict) {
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
    for (const auto& [key, value] : emit[s]->entries) {
      if (key.size() != 1 || value.is_dict) {
        return located(sources.prob_emit.name, value.line, "expected character: number");
      }
      // Only Han runs are labelled, so no other character's emission is ever looked up.
      if (key[0] < fmt::kHanFirst || key[0] > fmt::kHanLast) continue;
      hmm.emit[std::size_t{key[0] - fmt::kHanFirst} * fmt::kStates + s] = value.number;
    }
  }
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
                                double log_total) {
  std::vector<trie_key> keys;
  keys.reserve(dict.figures.size());
  for (const auto& [word, figure] : dict.figures) {
    trie_key key{{},
                 figure > 0 ? std::log(static_cast<double>(figure)) - log_total : fmt::kNotAWord};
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
  // index 0: not a word
  std::vector<double> weights{-std::numeric_limits<double>::infinity()};
};

std::string pack_trie(const std::vector<trie_unit>& trie, std::string_view name,
                      packed_trie& packed) {
  if (trie.size() > fmt::kMaxUnits) return std::string(name) + ": too many words for the trie";
  std::unordered_map<double, std::uint32_t> weight_index;
  packed.units.resize(trie.size());
  for (std::size_t s = 0; s < trie.size(); ++s) {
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
std::vector<std::byte> lay_out(fmt::header h, const symbol_table& symbols, const packed_trie& trie,
                               const hmm_tables& hmm) {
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
  h.total_size = align16(h.emit_offset + hmm.emit.size() * sizeof(double));

  std::vector<std::byte> bytes(h.total_size, std::byte{0});
  put(bytes, 0, &h, 1);
  put(bytes, h.units_offset, trie.units.data(), trie.units.size());
  put(bytes, h.weights_offset, trie.weights.data(), trie.weights.size());
  put(bytes, h.bmp_symbols_offset, symbols.bmp.data(), symbols.bmp.size());
  put(bytes, h.astral_offset, symbols.astral.data(), symbols.astral.size());
  put(bytes, h.emit_offset, hmm.emit.data(), hmm.emit.size());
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
  out.error = pack_trie(build_double_array(make_keys(dict, symbols, log_total), symbols.count),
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
  out.bytes = lay_out(h, symbols, trie, hmm);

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
