/*
 * Compiles a dictionary, HMM tables and an optional keyword table into the flat bytes of a model,
 * or gives an error text. Each input is parsed into its own in-memory table, tag names are merged
 * into one sorted list, the dictionary becomes symbols and a double-array trie, and lay_out writes
 * header and sections in one buffer, which is then read back and verified. One entry point builds
 * all of this from text sources; the other replaces the dictionary of an existing model and copies
 * the rest over. Order matters in the dictionary's part: its characters are overwritten by symbols
 * on the way, so what needs code points must run first.
 */
#include "tools/model_compiler/model_builder.h"

#include <unicode/utf8.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <span>
#include <unordered_map>

#include "model/idf_table.h"
#include "model/model.h"
#include "model/model_format.h"
#include "model/plain_text.h"
#include "tools/model_compiler/compiler_io.h"
#include "tools/model_compiler/dictionary_reader.h"
#include "tools/model_compiler/double_array_builder.h"
#include "tools/model_compiler/python_table.h"

namespace cipin {
namespace {

namespace fmt = model_format;

// Compares the ranges directly, so the answer does not depend on a locale and a code point past
// ASCII gives false.
bool is_ascii_alnum(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// Turns a one-letter key into the index of its state; -1 for another letter and for a key that is
// empty or longer, which callers report as an error.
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

// Log-probabilities of the four-state HMM. `start` and `trans` are copied into the header of the
// model, while `emit` becomes a section of its own.
struct hmm_tables {
  double start[fmt::kStates];
  double trans[fmt::kStates][fmt::kStates];
  // Flat: the value for character c in state s is at (c - kHanFirst) * kStates + s.
  std::vector<double> emit;  // [kHanCount][kStates]
};

// The entries of a table's top-level dict keyed by state, or an error.
std::string by_state(const model_source& src, const python_table& table, bool nested,
                     const python_value* (&out)[fmt::kStates]) {
  // A state the table does not list stays null, and each caller decides whether that is an error.
  // The pointers lead into `table`, which must outlive them.
  std::fill(std::begin(out), std::end(out), nullptr);
  if (!table.error.empty()) return std::string(src.name) + ":" + table.error;
  if (!table.value.is_dict()) return located(src.name, table.value.line, "P must be a dict");
  for (const auto& [key, key_tuple, value] : table.value.entries) {
    int s = state_of(key);
    if (s < 0) return located(src.name, value.line, "states are B, E, M and S");
    if (nested ? !value.is_dict() : value.is != python_value::kind::number) {
      return located(src.name, value.line, nested ? "expected a dict" : "expected a number");
    }
    // If a state is listed twice the later entry wins.
    out[s] = &value;
  }
  return {};
}

// Fills `hmm` from the three tables and returns at the first error, leaving `hmm` partly filled.
// The start table must give all four states; the other two may omit entries, which then hold
// kMissingLogProb.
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
  // Set before the rows are read, so that a pair the table leaves out can be told from one it
  // gives.
  for (auto& row : hmm.trans) std::fill(std::begin(row), std::end(row), fmt::kMissingLogProb);
  for (int from = 0; from < fmt::kStates; ++from) {
    // A missing row is not refused here; the check of allowed pairs below catches it, since each
    // state has two allowed successors.
    if (!trans[from]) continue;
    for (const auto& [key, key_tuple, value] : trans[from]->entries) {
      int to = state_of(key);
      if (to < 0 || value.is != python_value::kind::number) {
        return located(sources.prob_trans.name, value.line, "expected state: number");
      }
      hmm.trans[from][to] = value.number;
    }
  }
  // The moves that keep words well formed: B and M go on to M or E, while E and S end a word, so B
  // or S follows.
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
    // A state without a row keeps kMissingLogProb for every Han character.
    if (!emit[s]) continue;
    for (const auto& [key, key_tuple, value] : emit[s]->entries) {
      if (key.size() != 1 || value.is != python_value::kind::number) {
        return located(sources.prob_emit.name, value.line, "expected character: number");
      }
      // Only Han runs are labelled, so no other character's emission is ever looked up.
      if (key[0] < fmt::kHanFirst || key[0] > fmt::kHanLast) continue;
      // The character is widened to size_t before the multiplication, and the range test above
      // keeps the index inside the kHanCount rows.
      hmm.emit[std::size_t{key[0] - fmt::kHanFirst} * fmt::kStates + s] = value.number;
    }
  }
  return {};
}

// Encodes code points as UTF-8. A value that has no encoding, such as a surrogate, gives an empty
// string, which pos_key_of then refuses as an empty tag.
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

// The tagging tables in a form easy to fill in any order; flatten turns them into the arrays of
// the model. All four members stay empty when no tagging tables are given.
struct pos_tables {
  std::vector<pos_key> states;  // sorted: a state's index is its place here
  std::vector<double> start;
  std::vector<std::vector<std::pair<std::uint8_t, double>>> trans_into;  // by state, by source
  // By Han character: state (with kAllowedBit) -> log-probability.
  std::vector<std::map<std::uint16_t, double>> emit;
};

// Reads a (letter, tag) tuple key into `key`; false, with `key` untouched, when the tuple has
// another size, the letter is no state, or the tag is empty, too long or not encodable.
bool pos_key_of(const python_entry& entry, pos_key& key) {
  if (entry.key_tuple.size() != 2) return false;
  const int letter = state_of(entry.key_tuple[0]);
  std::string tag = utf8_of(entry.key_tuple[1]);
  if (letter < 0 || tag.empty() || tag.size() > fmt::kMaxTagBytes) return false;
  key = {letter, std::move(tag)};
  return true;
}

// Reads the transitions first, because they settle which states exist and their indexes; the other
// three tables are then resolved against that index. The permitted states come last, since they
// re-key the emissions already stored.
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
    // The 0 is a placeholder: indexes can be given out only when the whole set is known, so that
    // they follow the sorted order and not the order of the file.
    index.emplace(std::move(key), 0);
  }
  // At most 256 states, so that an index is 0..255 and fits the byte in which a transition keeps
  // its source.
  if (index.empty() || index.size() > fmt::kMaxPosStates) {
    return located(sources.pos_trans.name, 1, "expected 1 to 256 states");
  }
  for (auto& [key, i] : index) {
    // The map is walked in key order, by letter index and then by the bytes of the tag, so
    // position in `states` and index agree.
    i = static_cast<int>(pos.states.size());
    pos.states.push_back(key);
  }
  const std::size_t n = pos.states.size();
  // Looks up the index of an entry's key; false when the key is malformed or names a state that is
  // not in the transitions. `state` is written only on success.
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
    // The result needs no test: each outer key was entered in `index` by the first pass over these
    // same entries.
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
      // Stored under the target, not the source: row `to` lists the states it can be reached from,
      // each with its log-probability.
      pos.trans_into[to].emplace_back(static_cast<std::uint8_t>(from), to_entry.value.number);
    }
  }
  // Orders each row by source index, so the output does not depend on the order of the entries in
  // the file.
  for (auto& into : pos.trans_into) std::sort(into.begin(), into.end());

  python_table start;
  if (auto e = table_of(sources.pos_start, start); !e.empty()) return e;
  // NaN stands for "not given yet", so a state the start table omits is found by the scan below.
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
      // Keyed by the bare state index for now; kAllowedBit is added further down for the states
      // the character permits.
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
    // Skipped before the tuple's contents are looked at, so an unknown state listed for a non-Han
    // character is no error.
    if (entry.key[0] < fmt::kHanFirst || entry.key[0] > fmt::kHanLast) continue;
    if (entry.value.items.empty()) {
      return located(sources.char_state_tab.name, entry.value.line, "a character allows no state");
    }
    // A map, so a state listed twice for the character counts once. Without that, the second turn
    // of the loop below would find the bare entry already gone and overwrite its probability with
    // kMissingLogProb.
    std::map<std::uint16_t, double> states;
    for (const python_value& item : entry.value.items) {
      // Dresses the tuple as a dict key so that `find` can resolve it. A part that is not a string
      // is left out, which makes the sizes differ and the item fail.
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
    // Moves each permitted state from its bare key to the key with kAllowedBit, keeping its
    // probability. A permitted state with no emission gets kMissingLogProb, and states with an
    // emission that are not permitted keep their bare key.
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
  // From a value to its place in `values`, for flatten to replace each word's value by a 16-bit
  // index.
  std::unordered_map<double, std::uint16_t> value_index;
  double median = 0;
};

// Reads the keyword table line by line, then sorts its words and numbers its distinct values.
// Errors name the first bad line, counted from 1.
std::string read_idf(const model_source& src, keyword_table& idf) {
  idf_table table;
  std::string_view text = src.text;
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  for (std::size_t line_no = 1; !text.empty(); ++line_no) {
    const std::size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    // Also drops the LF. A last line without one takes the whole rest, and a text that ends in LF
    // yields no empty line after it: "a 1\nb 2\n" is two lines.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (!add_idf_line(line, table)) return located(src.name, line_no, "expected \"word idf\"");
    // Past the word a line is ASCII, so the word is UTF-8 when the line is.
    std::u32string decoded;
    // Only the check matters; `decoded` is thrown away and the words stay as bytes.
    if (!decode_utf8(line, decoded)) return located(src.name, line_no, "invalid UTF-8");
  }
  settle_median(table);
  idf.median = table.median;
  const std::unordered_map<std::string, double>& values = table.values;
  idf.words.assign(values.begin(), values.end());
  // The hash map has no fixed order, so sorting is what makes the same input give the same bytes.
  // Words are unique, so the values do not affect the order.
  std::sort(idf.words.begin(), idf.words.end());
  std::vector<double> sorted;
  for (const auto& [word, value] : idf.words) sorted.push_back(value);
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  // Checked before the indexes are narrowed to 16 bits below.
  if (sorted.size() > fmt::kMaxIdfValues) {
    return std::string(src.name) + ": more than " + std::to_string(fmt::kMaxIdfValues) +
           " distinct values";
  }
  idf.values = sorted;
  for (std::size_t v = 0; v < sorted.size(); ++v) {
    idf.value_index[sorted[v]] = static_cast<std::uint16_t>(v);
  }
  // Keeps word number + 1 within the 32-bit slots of the hash table that flatten builds, and its
  // slot bits at 31 or fewer.
  if (idf.words.size() > (std::size_t{1} << 30)) return std::string(src.name) + ": too many words";
  return {};
}

// Trie symbols: 1.. by how often a character occurs in the dictionary's lines, so the root's
// children pack densely.
struct symbol_table {
  // The highest symbol given out. Symbols run from 1 without gaps, and 0 in `bmp` means the
  // character is in no word.
  std::uint32_t count = 0;
  std::vector<std::uint16_t> bmp = std::vector<std::uint16_t>(0x10000, 0);
  std::vector<fmt::astral_symbol> astral;  // sorted by code point

  // The symbol of code point `c`, which must be one that assign_symbols counted: past the BMP the
  // search result is used without a test for absence.
  std::uint32_t of(std::uint32_t c) const {
    if (c < 0x10000) return bmp[c];
    const auto it =
        std::lower_bound(astral.begin(), astral.end(), c,
                         [](const auto& a, std::uint32_t v) { return a.code_point < v; });
    return it->symbol;
  }
};

// Numbers the characters of the dictionary from 1, most frequent first. `dict.chars` must still
// hold code points. With counts of 5 for U+7684 and 3 each for U+4E00 and U+20000, the symbols are
// 1, 2 and 3.
std::string assign_symbols(const dictionary_lines& dict, std::string_view name,
                           symbol_table& symbols) {
  std::vector<std::uint32_t> bmp_count(0x10000, 0);
  std::unordered_map<std::uint32_t, std::uint32_t> astral_count;
  for (const std::uint32_t c : dict.chars) {
    if (c < 0x10000) {
      ++bmp_count[c];
    } else {
      ++astral_count[c];
    }
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> by_count(astral_count.begin(),
                                                                astral_count.end());
  for (std::uint32_t c = 0; c < 0x10000; ++c) {
    if (bmp_count[c] != 0) by_count.emplace_back(c, bmp_count[c]);
  }
  // Ties are broken by code point, which makes the order total; the hash map of astral counts
  // would otherwise let equal counts come out in varying order.
  std::sort(by_count.begin(), by_count.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  // Keeps symbols at 0xFFFE or below, so each fits the 16-bit `bmp` entries and the 16-bit parts
  // of the sort prefix in make_keys.
  if (by_count.size() >= 0xFFFF) return std::string(name) + ": too many distinct characters";
  symbols.count = static_cast<std::uint32_t>(by_count.size());
  for (std::uint32_t i = 0; i < symbols.count; ++i) {
    const std::uint32_t c = by_count[i].first;
    if (c < 0x10000) {
      symbols.bmp[c] = static_cast<std::uint16_t>(i + 1);
    } else {
      symbols.astral.push_back({c, i + 1});
    }
  }
  // They were added in order of frequency, but the binary search in `of` needs them by code point.
  std::sort(symbols.astral.begin(), symbols.astral.end(),
            [](const auto& a, const auto& b) { return a.code_point < b.code_point; });
  return {};
}

// The trie packed into units, each distinct weight given one entry of the weight table.
struct packed_trie {
  // Its units refer to `weights` by index. `weights` and `frequencies` run in parallel, both with
  // a first entry that belongs to no word.
  double_array trie;
  // index 0: not a word
  std::vector<double> weights{-std::numeric_limits<double>::infinity()};
  std::vector<std::uint64_t> frequencies{0};  // of each weight
};

// make_keys: the trie's keys, one a word, sorted, with their weights ln(f) - ln(T) entered in
// `packed`'s table. A word listed twice keeps the frequency of its last line and the tag of its
// last line with one. The words' characters become their symbols, in place.
trie_keys make_keys(dictionary_lines& dict, const symbol_table& symbols, double log_total,
                    const std::vector<std::string>& tag_names, packed_trie& packed) {
  // From here on `dict.chars` holds symbols, so code that needs the characters must have run
  // already. The returned keys are a view of this array, and `dict` must outlive them unchanged.
  for (std::uint32_t& c : dict.chars) c = symbols.of(c);
  const std::uint32_t* chars = dict.chars.data();
  // Lines by word, and a word's lines in file order; a word's first four symbols, 16 bits each
  // (symbols are never 0, so a shorter word sorts first), settle nearly every comparison.
  struct sorted_line {
    std::uint64_t prefix;
    std::uint32_t line;
  };
  big_vector<sorted_line> order(dict.lines.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) {
    const auto& l = dict.lines[i];
    // Packs the first symbol highest, so comparing the integers compares the words. Symbols 3, 1
    // give 0x0003000100000000; missing places are 0 and sort before any symbol.
    std::uint64_t prefix = 0;
    for (std::uint32_t k = 0; k < 4; ++k) {
      prefix = prefix << 16 | (k < l.length ? chars[l.begin + k] : 0);
    }
    order[i] = {prefix, i};
  }
  std::sort(order.begin(), order.end(), [&](const sorted_line& a, const sorted_line& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const auto& la = dict.lines[a.line];
    const auto& lb = dict.lines[b.line];
    // With equal prefixes, two words of at most four symbols are the same word. Otherwise the
    // comparison goes on from the fifth symbol; the max keeps the range empty, not reversed, for a
    // short word.
    if (la.length > 4 || lb.length > 4) {
      const std::uint32_t* wa = chars + la.begin;
      const std::uint32_t* wb = chars + lb.begin;
      const auto [ia, ib] = std::mismatch(wa + 4, wa + std::max<std::uint32_t>(la.length, 4),
                                          wb + 4, wb + std::max<std::uint32_t>(lb.length, 4));
      const bool a_ended = ia == wa + std::max<std::uint32_t>(la.length, 4);
      const bool b_ended = ib == wb + std::max<std::uint32_t>(lb.length, 4);
      // Both words go on and differ here. If just one has ended it is a prefix of the other and
      // sorts first, as the trie builder needs; if both have ended they are the same word.
      if (!a_ended && !b_ended) return *ia < *ib;
      if (a_ended != b_ended) return a_ended;
    }
    // Puts repeated words in file order, which std::sort would not keep by itself; the choice of
    // the last line below rests on it.
    return a.line < b.line;
  });
  // Each dictionary tag's index + 1 among the model's sorted tag names.
  std::vector<std::uint8_t> tag_of(dict.tags.size() + 1, 0);
  // Slot 0 stays 0, "no tag". With dictionary tags v, n and model tags a, n, v, tag_of is {0, 3,
  // 2}. Each dictionary tag must be in `tag_names`, as tag_names_of ensures.
  for (std::size_t t = 0; t < dict.tags.size(); ++t) {
    tag_of[t + 1] = static_cast<std::uint8_t>(
        std::lower_bound(tag_names.begin(), tag_names.end(), dict.tags[t]) - tag_names.begin() + 1);
  }
  const auto same_word = [&](std::uint32_t a, std::uint32_t b) {
    const auto& la = dict.lines[a];
    const auto& lb = dict.lines[b];
    return la.length == lb.length &&
           std::equal(chars + la.begin, chars + la.begin + la.length, chars + lb.begin);
  };
  // Frequencies take few distinct values: each is given its weight once.
  std::unordered_map<std::uint64_t, std::uint32_t> weight_of;
  trie_keys keys;
  keys.symbols = dict.chars;
  keys.keys.reserve(order.size());
  keys.weight_index.reserve(order.size());
  keys.tag.reserve(order.size());
  // Each turn handles one run [i, end) of lines with the same word and emits one key, so the keys
  // come out sorted and free of duplicates, as the trie builder requires.
  for (std::size_t i = 0; i < order.size();) {
    std::size_t end = i + 1;
    while (end < order.size() && order[end].prefix == order[i].prefix &&
           same_word(order[i].line, order[end].line)) {
      ++end;
    }
    const auto& last = dict.lines[order[end - 1].line];
    std::uint8_t tag = 0;
    // Walks the run backwards to the last line that has a tag. For "x 5 n" followed by "x 8", the
    // frequency is 8 and the tag n.
    for (std::size_t k = end; k-- > i;) {
      if (dict.lines[order[k].line].tag != 0) {
        tag = tag_of[dict.lines[order[k].line].tag];
        break;
      }
    }
    std::uint32_t weight = 0;
    // A last frequency of 0 leaves weight index 0: the key stays in the trie with its tag but
    // counts as no word, even if an earlier line gave a positive frequency. It also keeps log(0)
    // out of the table.
    if (last.frequency > 0) {
      auto [it, fresh] =
          weight_of.try_emplace(last.frequency, static_cast<std::uint32_t>(packed.weights.size()));
      // The index was taken from the table's size before this push, so it is the place the new
      // weight lands on. Frequencies 5, 3, 5 get indexes 1, 2, 1.
      if (fresh) {
        packed.weights.push_back(std::log(static_cast<double>(last.frequency)) - log_total);
        packed.frequencies.push_back(last.frequency);
      }
      weight = it->second;
    }
    keys.keys.push_back({last.begin, last.length});
    keys.weight_index.push_back(weight);
    keys.tag.push_back(tag);
    i = end;
  }
  return keys;
}

// Rounds up to a multiple of 16: 16 stays 16 and 17 becomes 32.
std::size_t align16(std::size_t n) { return (n + 15) & ~std::size_t{15}; }

template <class T>
void put(model_bytes& bytes, std::size_t offset, const T* data, std::size_t count) {
  // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
  if (count) std::memcpy(bytes.data() + offset, data, count * sizeof(T));
}

// The model's bytes: the header `h` (its counts and offsets filled in here) and the sections, each
// starting at a multiple of 16.
struct tagging {
  std::vector<char> tag_names;  // kTagSlot bytes each
  std::vector<fmt::pos_state> states;
  std::vector<double> start;
  // Offsets into the two arrays below: the transitions into state s are [trans_begin[s],
  // trans_begin[s + 1]), so there is one entry more than states.
  std::vector<std::uint32_t> trans_begin;
  std::vector<std::uint8_t> trans_from;
  std::vector<double> trans_prob;
  // The same scheme by Han character. Zeros throughout mean that each character has an empty row,
  // which is what a model without tagging tables stores.
  std::vector<std::uint32_t> emit_begin = std::vector<std::uint32_t>(fmt::kHanCount + 1, 0);
  std::vector<std::uint16_t> emit_state;
  std::vector<double> emit_prob;
  // Word w is idf_words[idf_begin[w], idf_begin[w + 1]).
  std::vector<std::uint32_t> idf_begin{0};
  std::vector<char> idf_words;
  std::vector<double> idf_values;  // distinct
  std::vector<std::uint16_t> idf_value_index;
  std::uint32_t idf_slot_bits = 0;
  // A hash table of 1 << idf_slot_bits slots, each holding word number + 1, or 0 when empty.
  std::vector<std::uint32_t> idf_slots{0};
};

// Turns the tagging and keyword tables into flat arrays ready to be copied into the model.
// `tag_names` must be sorted and hold the tag of each state. Empty tables give empty arrays with
// valid offsets.
tagging flatten(const std::vector<std::string>& tag_names, const pos_tables& pos,
                const keyword_table& idf) {
  tagging t;
  // Filled with NUL first, so a tag shorter than its slot is followed by NULs.
  t.tag_names.assign(tag_names.size() * fmt::kTagSlot, '\0');
  for (std::size_t i = 0; i < tag_names.size(); ++i) {
    std::copy(tag_names[i].begin(), tag_names[i].end(), t.tag_names.begin() + i * fmt::kTagSlot);
  }
  // A plain index, without the + 1 used for the dictionary's tags: a state has a tag in every
  // case, so no value is needed for "none".
  auto tag_index = [&](const std::string& tag) {
    return static_cast<std::uint8_t>(std::lower_bound(tag_names.begin(), tag_names.end(), tag) -
                                     tag_names.begin());
  };
  // Pushed even when there are no states, so the array then holds one 0; compile_dictionary counts
  // on that length when it copies the section.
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
  // Without tagging tables `pos.emit` has no rows at all, and indexing it by character would run
  // off its end.
  if (!pos.states.empty()) {
    for (std::size_t c = 0; c < fmt::kHanCount; ++c) {
      std::vector<std::pair<std::uint16_t, double>> row(pos.emit[c].begin(), pos.emit[c].end());
      // Orders by state index alone. The map's own order would put a state with kAllowedBit after
      // the bare ones, for example 200 before a permitted 3. A state occurs once in a row, so
      // there are no ties.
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
  // The slot count is the smallest power of two that the words fill to at most three quarters: 3
  // words take 4 slots and 4 words take 8. An empty slot therefore remains, which is what ends a
  // probe.
  const std::size_t mask = (std::size_t{1} << t.idf_slot_bits) - 1;
  t.idf_slots.assign(mask + 1, 0);
  for (std::size_t w = 0; w < idf.words.size(); ++w) {
    const std::string& word = idf.words[w].first;
    // Linear probing from the word's hash slot, wrapping at the end. The words are distinct, so a
    // taken slot belongs to another word and need not be compared.
    std::size_t i = fmt::idf_first_slot(word, t.idf_slot_bits);
    while (t.idf_slots[i] != 0) i = (i + 1) & mask;
    t.idf_slots[i] = static_cast<std::uint32_t>(w + 1);
  }
  return t;
}

// Works in two passes: it first settles all counts and offsets in its own copy of the header, then
// allocates the buffer once and copies each section to its offset. A new section needs an entry in
// both passes.
model_bytes lay_out(fmt::header h, const symbol_table& symbols, const packed_trie& trie,
                    const hmm_tables& hmm, const tagging& tags) {
  std::memcpy(h.magic, fmt::kMagic, sizeof h.magic);
  h.version = fmt::kVersion;
  h.symbol_count = symbols.count;
  h.unit_count = static_cast<std::uint32_t>(trie.trie.units.size());
  h.astral_count = static_cast<std::uint32_t>(symbols.astral.size());
  // Serves the frequencies as well, which have one entry a weight.
  h.weight_count = static_cast<std::uint32_t>(trie.weights.size());
  h.units_offset = align16(sizeof h);
  h.weights_offset = align16(h.units_offset + trie.trie.units.size() * sizeof(fmt::unit));
  h.frequencies_offset = align16(h.weights_offset + trie.weights.size() * sizeof(double));
  h.bmp_symbols_offset =
      align16(h.frequencies_offset + trie.frequencies.size() * sizeof(std::uint64_t));
  h.astral_offset = align16(h.bmp_symbols_offset + symbols.bmp.size() * sizeof(std::uint16_t));
  h.emit_offset = align16(h.astral_offset + symbols.astral.size() * sizeof(fmt::astral_symbol));
  std::size_t end = h.emit_offset + hmm.emit.size() * sizeof(double);
  // Places each section of `data` after the last, at a multiple of 16.
  auto section = [&end](const auto& data) {
    // If the last section ended at 100, one of 5 bytes starts at 112 and moves `end` to 117, and
    // the next starts at 128. The order of the calls below is the order in the file.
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
  // One byte a trie unit, so unit_count gives its length too.
  h.word_tags_offset = section(trie.trie.tags);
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
  // The length of the slot section is stored as its power of two.
  h.idf_slot_bits = tags.idf_slot_bits;
  h.idf_slots_offset = section(tags.idf_slots);
  h.total_size = align16(end);

  // Zero-filled, so the gaps between sections have fixed contents and equal inputs give equal
  // bytes.
  model_bytes bytes(h.total_size, std::byte{0});
  // Copied only now that the offsets and total_size in it are final.
  put(bytes, 0, &h, 1);
  put(bytes, h.units_offset, trie.trie.units.data(), trie.trie.units.size());
  put(bytes, h.weights_offset, trie.weights.data(), trie.weights.size());
  put(bytes, h.frequencies_offset, trie.frequencies.data(), trie.frequencies.size());
  put(bytes, h.bmp_symbols_offset, symbols.bmp.data(), symbols.bmp.size());
  put(bytes, h.astral_offset, symbols.astral.data(), symbols.astral.size());
  put(bytes, h.emit_offset, hmm.emit.data(), hmm.emit.size());
  put(bytes, h.word_tags_offset, trie.trie.tags.data(), trie.trie.tags.size());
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

// How hard the trie's layout looks for room (double_array_builder.h): the build packs the
// built-in model densely, while a dictionary compiled as the program starts is laid out fast.
constexpr std::uint8_t kDenseTries = 253;
// A free unit leaves the builder's list at its second failed placement, against the 253rd for the
// dense build, so fewer units are walked again at the cost of a larger trie.
constexpr std::uint8_t kQuickTries = 2;

// The dictionary's part of a model: symbols, trie and the header's fields that follow from them.
struct dictionary_part {
  symbol_table symbols;
  packed_trie trie;
  // Only the fields the dictionary determines are set; the callers add the HMM values and the
  // median, and lay_out the counts and offsets.
  fmt::header header{};
};

// tag_names_of: the model's tags, sorted: the dictionary's and the tagging states' (`pos_tags`).
std::string tag_names_of(const dictionary_lines& dict, std::string_view name,
                         std::vector<std::string> pos_tags, std::vector<std::string>& out) {
  // The input may repeat tags, as several states can share one; the sort and unique below leave
  // each once, in the order that the binary searches for tag indexes rely on.
  out = std::move(pos_tags);
  out.insert(out.end(), dict.tags.begin(), dict.tags.end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  if (out.size() > fmt::kMaxTags) {
    return std::string(name) + ": more than " + std::to_string(fmt::kMaxTags) + " tags";
  }
  return {};
}

// Builds `part` from `dict` and uses `dict` up: its characters are symbols afterwards. The total
// must be above 0, which read_dictionary_lines ensures, since its logarithm is taken.
std::string compile_words(dictionary_lines& dict, std::string_view name,
                          const std::vector<std::string>& tag_names, std::string_view provenance,
                          std::uint8_t tries, dictionary_part& part) {
  std::size_t max_word_length = 0;
  bool ascii_alnum_words = false;
  for (const auto& line : dict.lines) {
    max_word_length = std::max<std::size_t>(max_word_length, line.length);
    const auto begin = dict.chars.begin() + line.begin;  // still code points
    // True once a line with a positive frequency has a word made of ASCII letters and digits
    // alone. This has to run before make_keys replaces the characters.
    ascii_alnum_words |=
        line.frequency > 0 && std::all_of(begin, begin + line.length, is_ascii_alnum);
  }
  if (auto e = assign_symbols(dict, name, part.symbols); !e.empty()) return e;
  const double log_total = std::log(static_cast<double>(dict.total));
  // A view into `dict.chars`, so `dict` must stay as it is until the trie is built.
  const trie_keys keys = make_keys(dict, part.symbols, log_total, tag_names, part.trie);
  // The count includes the entry at index 0 that belongs to no word.
  if (part.trie.weights.size() > fmt::kMaxWeights) {
    return std::string(name) + ": too many distinct frequencies";
  }
  part.trie.trie = build_double_array(keys, part.symbols.count, tries);
  // The builder reports a trie that outgrew the format by returning no units; even a trie without
  // keys has some.
  if (part.trie.trie.units.empty()) {
    return std::string(name) + ": its " + std::to_string(keys.size()) +
           " distinct words need more than the " + std::to_string(fmt::kMaxUnits) +
           " places a model's trie has";
  }
  fmt::header& h = part.header;
  h.max_word_length = static_cast<std::uint32_t>(max_word_length);
  h.ascii_alnum_words = ascii_alnum_words ? 1 : 0;
  h.log_total = log_total;
  h.total = dict.total;
  // Equal length is refused too, so at least one NUL from the zeroed header follows the text.
  if (provenance.size() >= sizeof h.source) {
    return "the provenance is longer than " + std::to_string(sizeof h.source - 1) + " bytes";
  }
  std::copy(provenance.begin(), provenance.end(), h.source);
  return {};
}

// What is written is read back as the program will read it.
void check_written(compiled_model& out) {
  // Parses the finished buffer as a model and runs its own checks. On a fault the bytes are
  // dropped, so a caller gets either an error or a model, not both.
  const std::optional<model> written = model::view(out.bytes);
  const std::string_view fault = written ? written->verify() : "its header is wrong";
  if (!fault.empty()) {
    out.error = "the compiled model is unsound: " + std::string(fault);
    out.bytes.clear();
  }
}

template <class T>
std::vector<T> section_of(const std::byte* model_bytes, std::uint64_t offset, std::size_t count) {
  // Copies a section out of raw bytes. memcpy spares the source any alignment needs, and the test
  // for 0 keeps a null pointer of an empty vector away from it.
  std::vector<T> out(count);
  if (count) std::memcpy(out.data(), model_bytes + offset, count * sizeof(T));
  return out;
}

}  // namespace

// Builds a complete model from text sources. Each step returns at its first error with no bytes
// set. The tag list needs both the dictionary and the tagging states, so both are read before the
// words are compiled.
compiled_model compile_model(const model_sources& sources) {
  compiled_model out;
  const std::string_view dict_name = sources.dict.name;
  dictionary_lines dict;
  if (out.error = read_dictionary_lines(dict_name, sources.dict.text, dict); !out.error.empty()) {
    return out;
  }
  hmm_tables hmm;
  if (out.error = read_tables(sources, hmm); !out.error.empty()) return out;
  pos_tables pos;
  // A table counts as given when it has a name, whatever its text holds.
  const int pos_sources = !sources.pos_start.name.empty() + !sources.pos_trans.name.empty() +
                          !sources.pos_emit.name.empty() + !sources.char_state_tab.name.empty();
  if (pos_sources != 0 && pos_sources != 4) {
    out.error = "the tagging tables come all four or not at all";
    return out;
  }
  if (pos_sources == 4) {
    if (out.error = read_pos_tables(sources, pos); !out.error.empty()) return out;
  }
  // Stays empty when no keyword table is named; the model then has no keywords and a median of 0.
  keyword_table idf;
  if (!sources.idf.name.empty()) {
    if (out.error = read_idf(sources.idf, idf); !out.error.empty()) return out;
  }
  std::vector<std::string> pos_tags;
  // One tag a state, repeats included; tag_names_of removes them.
  for (const pos_key& state : pos.states) pos_tags.push_back(state.second);
  std::vector<std::string> tag_names;
  if (out.error = tag_names_of(dict, dict_name, pos_tags, tag_names); !out.error.empty()) {
    return out;
  }
  dictionary_part part;
  if (out.error = compile_words(dict, dict_name, tag_names, sources.provenance, kDenseTries, part);
      !out.error.empty()) {
    return out;
  }
  // Starts from the fields of the dictionary and adds what the other tables supply.
  fmt::header h = part.header;
  std::copy(std::begin(hmm.start), std::end(hmm.start), h.start);
  std::memcpy(h.trans, hmm.trans, sizeof h.trans);
  h.median_idf = idf.median;
  out.bytes = lay_out(h, part.symbols, part.trie, hmm, flatten(tag_names, pos, idf));
  check_written(out);
  return out;
}

// Builds a model with a new dictionary, while the HMM, the tagging tables and the keywords are
// copied from `base`. The result shares no memory with `base`. Its provenance, total and weights
// are those of the new dictionary.
compiled_model compile_dictionary(const model& base, const model_source& dict_source,
                                  std::string_view provenance) {
  compiled_model out;
  dictionary_lines dict;
  if (out.error = read_dictionary_lines(dict_source.name, dict_source.text, dict);
      !out.error.empty()) {
    return out;
  }
  const std::span<const std::byte> base_bytes = base.bytes();
  const std::byte* b = base_bytes.data();
  fmt::header bh;
  // Copied out of the bytes so that its offsets and counts can be read as an ordinary object.
  std::memcpy(&bh, b, sizeof bh);

  // The tagging states keep their tags by name; the tag table becomes the new dictionary's.
  std::vector<std::string> pos_tags;
  // Resolved to names while the old tag table is at hand: the index kept in a state has meaning
  // only in that table. pos_tags[s] belongs to state s and is used again below.
  for (std::uint32_t s = 0; s < base.pos_state_count(); ++s) {
    pos_tags.emplace_back(base.tag_name(base.pos_state(s).tag));
  }
  std::vector<std::string> tag_names;
  if (out.error = tag_names_of(dict, dict_source.name, pos_tags, tag_names); !out.error.empty()) {
    return out;
  }
  dictionary_part part;
  if (out.error = compile_words(dict, dict_source.name, tag_names, provenance, kQuickTries, part);
      !out.error.empty()) {
    return out;
  }
  hmm_tables hmm;
  std::copy(std::begin(bh.start), std::end(bh.start), hmm.start);
  std::memcpy(hmm.trans, bh.trans, sizeof hmm.trans);
  hmm.emit = section_of<double>(b, bh.emit_offset, std::size_t{fmt::kHanCount} * fmt::kStates);

  tagging t;
  t.tag_names.assign(tag_names.size() * fmt::kTagSlot, '\0');
  for (std::size_t i = 0; i < tag_names.size(); ++i) {
    std::copy(tag_names[i].begin(), tag_names[i].end(), t.tag_names.begin() + i * fmt::kTagSlot);
  }
  t.states = section_of<fmt::pos_state>(b, bh.pos_states_offset, bh.pos_state_count);
  for (std::size_t s = 0; s < t.states.size(); ++s) {
    // Points each state at its tag's place in the new table. A tag v at index 2 of a, n, v becomes
    // 1 when the new table is n, v. The search finds it because tag_names_of merged `pos_tags` in.
    t.states[s].tag = static_cast<std::uint8_t>(
        std::lower_bound(tag_names.begin(), tag_names.end(), pos_tags[s]) - tag_names.begin());
  }
  t.start = section_of<double>(b, bh.pos_start_offset, bh.pos_state_count);
  // One entry more than states, which for no states is the single 0 that flatten writes.
  t.trans_begin = section_of<std::uint32_t>(b, bh.pos_trans_begin_offset,
                                            bh.pos_state_count ? bh.pos_state_count + 1 : 1);
  t.trans_from = section_of<std::uint8_t>(b, bh.pos_trans_from_offset, bh.pos_trans_count);
  t.trans_prob = section_of<double>(b, bh.pos_trans_prob_offset, bh.pos_trans_count);
  t.emit_begin = section_of<std::uint32_t>(b, bh.pos_emit_begin_offset, fmt::kHanCount + 1);
  t.emit_state = section_of<std::uint16_t>(b, bh.pos_emit_state_offset, bh.pos_emit_count);
  t.emit_prob = section_of<double>(b, bh.pos_emit_prob_offset, bh.pos_emit_count);
  t.idf_begin = section_of<std::uint32_t>(b, bh.idf_begin_offset, bh.idf_count + 1);
  // The last offset is the total length of the words, so idf_begin has to be read first; it has at
  // least one entry even without keywords.
  t.idf_words = section_of<char>(b, bh.idf_words_offset, t.idf_begin.back());
  t.idf_values = section_of<double>(b, bh.idf_values_offset, bh.idf_value_count);
  t.idf_value_index = section_of<std::uint16_t>(b, bh.idf_value_index_offset, bh.idf_count);
  t.idf_slot_bits = bh.idf_slot_bits;
  // The hash table can be taken over unchanged because the words keep their numbers and the slot
  // count stays the same.
  t.idf_slots =
      section_of<std::uint32_t>(b, bh.idf_slots_offset, std::size_t{1} << bh.idf_slot_bits);
  // The new dictionary's header, not the base's, so that no old offset or count is carried over;
  // only the HMM values and the median are brought across.
  fmt::header h = part.header;
  std::copy(std::begin(hmm.start), std::end(hmm.start), h.start);
  std::memcpy(h.trans, hmm.trans, sizeof h.trans);
  h.median_idf = bh.median_idf;
  out.bytes = lay_out(h, part.symbols, part.trie, hmm, t);
  check_written(out);
  return out;
}

}  // namespace cipin
