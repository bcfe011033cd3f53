// _cipin: the compiled half of `import cipin`. The Python half (cipin/*.py) gives the reference
// segmenter's API its generators, defaults and file handling; everything that cuts is here, and
// cuts with the GIL released.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "count/huge_pages.h"
#include "count/keywords.h"
#include "count/text_tally.h"
#include "count/word_counts.h"
#include "model/idf_table.h"
#include "model/model.h"
#include "python/pair_type.h"
#include "python/shared_tokenizer.h"
#include "segment/count_rule.h"
#include "segment/script.h"
#include "text_io/idf_file.h"
#include "text_io/merge_file.h"
#include "text_io/stop_words.h"
#include "text_io/text_count.h"
#include "text_io/text_decoding.h"
#include "text_io/text_input.h"

namespace py = pybind11;

namespace cipin {
namespace {

// utf8_of: the UTF-8 of `text`, which the str keeps for as long as it lives. A str holding a
// lone surrogate has none: UnicodeEncodeError.
std::string_view utf8_of(const py::str& text) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (!data) throw py::error_already_set();
  return {data, static_cast<std::size_t>(size)};
}

PyObject* new_str(std::string_view utf8) {
  return PyUnicode_DecodeUTF8(utf8.data(), static_cast<Py_ssize_t>(utf8.size()), nullptr);
}

// code_points: the characters of well-formed UTF-8.
std::size_t code_points(std::string_view utf8) {
  std::size_t n = 0;
  for (const char byte : utf8) n += (static_cast<std::uint8_t>(byte) & 0xC0) != 0x80;
  return n;
}

// reused_vector: a vector the thread keeps from call to call, for the tokens of a text, as the
// segmenter keeps its scratch: fresh pages for a million tokens on every call, even huge ones,
// cost more than the cut (they must be zeroed, and found). A vector past kKeptBytes is let go
// after the call: a thread keeps at most that much of each kind. A call made while the thread's
// vector is in use (from a finaliser, say) has its own.
template <class T>
class reused_vector {
 public:
  static constexpr std::size_t kKeptBytes = std::size_t{256} << 20;

  reused_vector() : items_(in_use_ ? &own_ : &kept_) {
    if (items_ == &kept_) in_use_ = true;
    items_->clear();
  }
  ~reused_vector() {
    if (items_ != &kept_) return;
    if (kept_.capacity() * sizeof(T) > kKeptBytes) big_vector<T>().swap(kept_);
    in_use_ = false;
  }
  reused_vector(const reused_vector&) = delete;
  reused_vector& operator=(const reused_vector&) = delete;
  big_vector<T>& operator*() { return *items_; }
  big_vector<T>* operator->() { return items_; }

 private:
  big_vector<T>* items_;
  big_vector<T> own_;
  static thread_local big_vector<T> kept_;
  static thread_local bool in_use_;
};
template <class T>
thread_local big_vector<T> reused_vector<T>::kept_;
template <class T>
thread_local bool reused_vector<T>::in_use_ = false;

// Tokens gathered with the GIL released: views into the text, or into `owned` for the runs full
// mode builds.
class token_list {
 public:
  explicit token_list(std::string_view text) : text_(text) {}
  void add(std::string_view token) {
    if (token.data() >= text_.data() &&
        token.data() + token.size() <= text_.data() + text_.size()) {
      tokens_->push_back(token);
    } else {
      tokens_->push_back(owned_.emplace_back(token));
    }
  }
  std::string_view text() const { return text_; }
  const big_vector<std::string_view>& tokens() { return *tokens_; }

 private:
  std::string_view text_;
  reused_vector<std::string_view> tokens_;
  std::deque<std::string> owned_;
};

// str_cache: the Python str of each token, one object for a token met again soon after: a text
// repeats its words, and a new str for every token would cost most of a call. Holds the GIL's
// objects: made, used and destroyed with the GIL held.
class str_cache {
 public:
  explicit str_cache(std::size_t tokens)
      : slots_(std::bit_ceil(std::clamp<std::size_t>(tokens, 16, std::size_t{1} << 16))),
        mask_(slots_.size() - 1) {}
  ~str_cache() {
    for (slot& s : slots_) Py_XDECREF(s.str);
  }
  str_cache(const str_cache&) = delete;
  str_cache& operator=(const str_cache&) = delete;

  // get: a new reference to the str of `token`, which must outlive the cache; throws the
  // Python error when it cannot be made.
  PyObject* get(std::string_view token) {
    // Most tokens are a word of two or three Han characters, at most 9 bytes: the first 8 and
    // the length tell them apart without a call.
    std::uint64_t head = 0;
    std::memcpy(&head, token.data(), std::min<std::size_t>(token.size(), 8));
    const std::size_t hash =
        token.size() <= 8
            ? static_cast<std::size_t>(((head ^ token.size()) * 0x9E3779B97F4A7C15u) >> 20)
            : std::hash<std::string_view>{}(token);
    slot& s = slots_[hash & mask_];
    if (!s.str || s.head != head || s.token.size() != token.size() ||
        (token.size() > 8 && s.token != token)) {
      PyObject* made = new_str(token);
      if (!made) throw py::error_already_set();
      Py_XDECREF(s.str);
      s = {head, token, made};
    }
    Py_INCREF(s.str);
    return s.str;
  }

 private:
  struct slot {
    std::uint64_t head = 0;
    std::string_view token;
    PyObject* str = nullptr;
  };
  std::vector<slot> slots_;
  std::size_t mask_;
};

py::list to_list(const big_vector<std::string_view>& tokens) {
  py::list out(tokens.size());
  str_cache strs(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), strs.get(tokens[i]));
  }
  return out;
}

struct spanned {
  std::string_view word;
  std::size_t start, end;  // in code points of the text
};

// gram_words: for each start i of `chars`, whether chars i..i+1 (bit 1) and i..i+2 (bit 2) spell
// what the reference's FREQ.get finds true: a word of frequency above 0, the user's frequency
// deciding for a word they added. One walk of both tries from each start.
void gram_words(const std::vector<UChar32>& chars, const user_words& words,
                std::vector<std::uint8_t>& out) {
  const model& m = model::builtin();
  const std::span<const double> log_f = words.model_log_frequencies();
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  out.assign(chars.size(), 0);
  for (std::size_t i = 0; i + 2 <= chars.size(); ++i) {
    model::node_id node = model::kRoot;
    user_words::node_id user = user_words::kRoot;
    for (std::size_t k = 0; k < 3 && i + k < chars.size(); ++k) {
      if (node != model::kNoNode) {
        const std::uint16_t symbol = m.symbol(chars[i + k]);
        node = symbol == 0 ? model::kNoNode : m.child(node, symbol);
      }
      if (user != user_words::kNoNode) user = words.child(user, chars[i + k]);
      if (node == model::kNoNode && user == user_words::kNoNode) break;
      if (k == 0) continue;
      const bool word = user != user_words::kNoNode && words.has_entry(user)
                            ? words.entry_weight(user) != kNone
                            : node != model::kNoNode && log_f[m.weight_index(node)] != kNone;
      if (word) out[i] |= static_cast<std::uint8_t>(k);
    }
  }
}

// search_grams: appends to `out` the tokens of `tokens` (a cut of the whole text) with, before
// each of more than two characters, its two-character and then (past three) its three-character
// pieces that are words.
void search_grams(const big_vector<std::string_view>& tokens, const user_words& words, bool grams,
                  big_vector<spanned>& out) {
  std::size_t start = 0;
  std::vector<UChar32> chars;
  std::vector<std::size_t> at;  // byte offset of each character of a token, and its end
  std::vector<std::uint8_t> is_word;
  for (const std::string_view w : tokens) {
    const std::size_t width = code_points(w);
    if (grams && width > 2) {
      chars.clear();
      at.clear();
      for (std::int32_t i = 0, n = static_cast<std::int32_t>(w.size()); i < n;) {
        at.push_back(static_cast<std::size_t>(i));
        UChar32 c;
        U8_NEXT(w.data(), i, n, c);
        chars.push_back(c);
      }
      at.push_back(w.size());
      gram_words(chars, words, is_word);
      for (std::size_t n = 2; n <= 3 && n < width; ++n) {
        for (std::size_t i = 0; i + n <= width; ++i) {
          if (is_word[i] & (n - 1)) {
            out.push_back({w.substr(at[i], at[i + n] - at[i]), start + i, start + i + n});
          }
        }
      }
    }
    out.push_back({w, start, start + width});
    start += width;
  }
}

class tokenizer_core {
 public:
  py::list cut(const py::str& text, int mode) {
    if (mode < 0 || mode > 2) throw py::value_error("no such cut mode");
    token_list out(utf8_of(text));
    {
      py::gil_scoped_release free;
      tokenizer_.cut([&](segmenter& seg, const user_words&) {
        seg.segment_as_reference(out.text(), static_cast<cut_mode>(mode),
                                 [&](std::string_view token) { out.add(token); });
        return 0;
      });
    }
    return to_list(out.tokens());
  }

  // search: cut_for_search's tokens (with_spans false) or tokenize's triples.
  py::list search(const py::str& text, bool hmm, bool grams, bool with_spans) {
    token_list out(utf8_of(text));
    reused_vector<spanned> reused;
    big_vector<spanned>& found = *reused;
    {
      py::gil_scoped_release free;
      tokenizer_.cut([&](segmenter& seg, const user_words& words) {
        seg.segment_as_reference(out.text(), hmm ? cut_mode::precise : cut_mode::precise_no_hmm,
                                 [&](std::string_view token) { out.add(token); });
        search_grams(out.tokens(), words, grams, found);
        return 0;
      });
    }
    py::list list(found.size());
    str_cache strs(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      PyObject* word = strs.get(found[i].word);
      PyObject* item = word;
      if (with_spans) {
        item = Py_BuildValue("(Nnn)", word, static_cast<Py_ssize_t>(found[i].start),
                             static_cast<Py_ssize_t>(found[i].end));
        if (!item) throw py::error_already_set();
      }
      PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), item);
    }
    return list;
  }

  // tag: pairs of posseg's cut. The tags are views into the model or the user's words, so the
  // pairs are made before the words are let go.
  py::list tag(const py::str& text, bool hmm) {
    const std::string_view utf8 = utf8_of(text);
    py::list result;
    py::gil_scoped_release free;
    tokenizer_.cut([&](segmenter& seg, const user_words&) {
      reused_vector<std::pair<std::string_view, std::string_view>> reused;
      auto& tagged = *reused;
      seg.tag_as_reference(utf8, hmm, [&](std::string_view token, std::string_view tag) {
        tagged.emplace_back(token, tag);
      });
      py::gil_scoped_acquire held;
      py::list list(tagged.size());
      str_cache words(tagged.size()), flags(64);
      for (std::size_t i = 0; i < tagged.size(); ++i) {
        PyObject* p = make_pair(words.get(tagged[i].first), flags.get(tagged[i].second));
        if (!p) throw py::error_already_set();
        PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), p);
      }
      result = std::move(list);
      return 0;
    });
    return result;
  }

  std::uint64_t add_word(const py::str& word, std::optional<std::int64_t> frequency,
                         std::optional<std::string> tag) {
    const std::string_view w = utf8_of(word);
    if (frequency && *frequency < 0) throw py::value_error("a frequency is never below 0");
    std::optional<std::uint64_t> f;
    if (frequency) f = static_cast<std::uint64_t>(*frequency);
    py::gil_scoped_release free;
    return tokenizer_.change(
        [&](user_words& words) { return words.add(w, f, tag ? std::string_view(*tag) : ""); });
  }

  std::uint64_t suggest_word(const py::str& word) {
    const std::string_view w = utf8_of(word);
    py::gil_scoped_release free;
    return tokenizer_.cut(
        [&](segmenter&, const user_words& words) { return words.suggested_frequency(w); });
  }

  // suggest_split: min(int(P · T), F) for the pieces of a word: P the product of f/T over them
  // (f a piece's frequency, 1 when it is no word or prefix), F the whole word's (0 when none).
  std::uint64_t suggest_split(const std::vector<std::string>& pieces) {
    py::gil_scoped_release free;
    return tokenizer_.cut([&](segmenter&, const user_words& words) {
      const double total = static_cast<double>(words.total());
      double p = 1;
      std::string word;
      for (const std::string& piece : pieces) {
        p *= static_cast<double>(words.frequency(piece).value_or(1)) / total;
        word += piece;
      }
      const double product = p * total;
      const std::uint64_t whole = words.frequency(word).value_or(0);
      return product < static_cast<double>(whole) ? static_cast<std::uint64_t>(product) : whole;
    });
  }

  std::optional<std::uint64_t> frequency(const py::str& word) {
    const std::string_view w = utf8_of(word);
    py::gil_scoped_release free;
    return tokenizer_.cut([&](segmenter&, const user_words& words) { return words.frequency(w); });
  }

  std::uint64_t total() {
    py::gil_scoped_release free;
    return tokenizer_.cut([&](segmenter&, const user_words& words) { return words.total(); });
  }

  // tfidf: extract_tags' ranking: (word, flag or None, weight) for the `top` (all when 0).
  py::list tfidf(const py::str& text, std::optional<std::vector<std::string>> allow, bool with_flag,
                 const idf_table* idf, const word_set& stop_words, std::size_t top) {
    const std::string_view utf8 = utf8_of(text);
    count_rule rule;
    rule.reference_cut = true;
    const idf_lookup lookup = idf_lookup_of(idf);
    std::vector<std::tuple<std::string, std::string, double>> ranked;
    {
      py::gil_scoped_release free;
      tokenizer_.cut([&](segmenter& seg, const user_words& user) {
        if (!with_flag) {
          if (allow) {
            for (const std::string& tag : *allow) rule.tags.push_back({tag, false});
          }
          word_counts counts(model::builtin(), &user, rule);
          counts.add_words(utf8);
          for (const keyword_entry& e : rank_tfidf(counts, top, lookup, stop_words)) {
            ranked.emplace_back(e.word, std::string(), e.weight);
          }
          return 0;
        }
        // Counted apart by word and tag: the place of each in order of first occurrence.
        const std::unordered_set<std::string> allowed(allow->begin(), allow->end());
        std::unordered_map<std::string, std::size_t> place;
        std::vector<std::string_view> words, flags;
        std::vector<std::uint64_t> counts;
        seg.tag_as_reference(utf8, true, [&](std::string_view token, std::string_view tag) {
          if (!allowed.contains(std::string(tag)) || !rule.counts(token, {})) return;
          std::string key(token);
          (key += '\0') += tag;
          auto [it, added] = place.try_emplace(std::move(key), words.size());
          if (added) {
            words.push_back(token);
            flags.push_back(tag);
            counts.push_back(0);
          }
          ++counts[it->second];
        });
        for (const weighed_place& p : rank_tfidf(words, counts, top, lookup, stop_words)) {
          ranked.emplace_back(words[p.place], flags[p.place], p.weight);
        }
        return 0;
      });
    }
    py::list list;
    for (const auto& [word, flag, weight] : ranked) {
      list.append(py::make_tuple(py::str(word), with_flag ? py::object(py::str(flag)) : py::none(),
                                 weight));
    }
    return list;
  }

  // textrank: (word, weight) of the `top` (all when 0), over the tokens tagged with one of
  // `allow`.
  py::list textrank(const py::str& text, const std::vector<std::string>& allow,
                    const word_set& stop_words, std::size_t top) {
    const std::string_view utf8 = utf8_of(text);
    count_rule rule;
    rule.reference_cut = true;
    for (const std::string& tag : allow) rule.tags.push_back({tag, false});
    keyword_ranking ranked;
    {
      py::gil_scoped_release free;
      tokenizer_.cut([&](segmenter& seg, const user_words&) {
        textrank_graph graph(rule, &stop_words);
        seg.tag_as_reference(utf8, true, [&](std::string_view token, std::string_view tag) {
          graph.add(token, tag);
        });
        graph.end_text();
        ranked = graph.rank(top);
        return 0;
      });
    }
    py::list list;
    for (const keyword_entry& e : ranked) list.append(py::make_tuple(e.word, e.weight));
    return list;
  }

 private:
  shared_tokenizer tokenizer_;
};

// read_file: reads the file at `path` with `add`, which returns "" or what is wrong; ValueError
// with the reason when the file cannot be opened or is wrong.
template <class Add>
void read_file(const std::string& path, Add add) {
  file_source source(path);
  if (!source.error().empty()) throw py::value_error(path + ": " + source.error());
  if (const std::string fault = add(source); !fault.empty()) throw py::value_error(fault);
}

idf_table read_idf(const std::string& path) {
  idf_table table;
  read_file(path, [&](file_source& source) { return read_idf_file(source, path, table); });
  return table;
}

// Counting rules as Python gives them: tag patterns as --pos writes them, stop words and merge
// groups as lists and as files, and the script.
struct python_rules {
  tally_rules rules;
  script text_script = script::automatic;
};

python_rules rules_of(const std::vector<std::string>& pos,
                      const std::vector<std::string>& stop_words,
                      const std::vector<std::string>& stop_files, std::size_t min_length,
                      const std::vector<std::vector<std::string>>& groups,
                      const std::vector<std::string>& merge_files, const std::string& script_name) {
  python_rules made;
  tally_rules& r = made.rules;
  for (const std::string& p : pos) {
    const std::optional<tag_pattern> pattern = tag_pattern_of(p);
    if (!pattern) throw py::value_error("no token has the part of speech " + p);
    r.rule.tags.push_back(*pattern);
  }
  if (min_length < 1) throw py::value_error("min_length is at least 1");
  r.rule.min_length = min_length;
  r.stop_words.insert(stop_words.begin(), stop_words.end());
  for (const std::string& path : stop_files) {
    read_file(path, [&](file_source& source) {
      const std::string fault = add_stop_words(source, r.stop_words);
      return fault.empty() ? fault : path + ": " + fault;
    });
  }
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const std::vector<std::string_view> words(groups[i].begin(), groups[i].end());
    if (std::string fault = r.merge.add_group(words, "group " + std::to_string(i + 1));
        !fault.empty()) {
      throw py::value_error(fault);
    }
  }
  for (const std::string& path : merge_files) {
    read_file(path, [&](file_source& source) { return add_merge_file(source, path, r.merge); });
  }
  const std::optional<script> s = script_named(script_name);
  if (!s) throw py::value_error("no such script: " + script_name);
  made.text_script = *s;
  return made;
}

py::list ranking_list(const ranking& top) {
  py::list list(top.size());
  for (std::size_t i = 0; i < top.size(); ++i) {
    PyObject* word = new_str(top[i].word);
    if (!word) throw py::error_already_set();
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i),
                    Py_BuildValue("(NK)", word, static_cast<unsigned long long>(top[i].count)));
  }
  return list;
}

// Files are read as cipin-cli reads them on one thread: a piece of 256 KiB at a time.
constexpr std::size_t kFilePiece = std::size_t{256} << 10;

// A tally Python threads may share: one adds at a time. The lock is waited for, and held, with
// the GIL released, and no Python object is made or dropped under it: a thread holding the GIL
// while it waited would stop every other, and a finaliser run under the lock could wait for it.
class tally_core {
 public:
  explicit tally_core(python_rules rules) {
    try {
      tally_.emplace(std::move(rules.rules), cut_choice(rules.text_script));
    } catch (const std::invalid_argument& conflict) {
      throw py::value_error(conflict.what());
    }
  }

  void add(const py::str& text) {
    const std::string_view utf8 = utf8_of(text);
    locked([&] { tally_->add(utf8); });
  }

  // add_file: counts the text of the file at `path` as cipin-cli reads and counts it, whole or
  // not at all: ValueError "PATH: REASON" for a file that cannot be read or decoded. Returns the
  // input's warning, "" for none.
  std::string add_file(const std::string& path, const std::string& encoding) {
    if (!is_known_encoding(encoding)) throw py::value_error("no such encoding: " + encoding);
    std::string fault, warning;
    locked([&] {
      file_source file(path);
      if (!file.error().empty()) {
        fault = file.error();
        return;
      }
      text_input input(file, encoding, kFilePiece);
      word_counts counts = tally_->make_counts();
      parallel_pieces<word_counts> counter(1, [&] { return tally_->make_counts(); });
      const counted_text counted = count_text(
          input, tally_->choice(), counter, counts,
          [](word_counts& c, const text_cut& how) { c.set_conversion(how.converter, how.user); },
          [](const text_cut&) {});
      fault = counted.fault;
      warning = input.warning();
      if (fault.empty()) tally_->join(counts, counted.how);
    });
    if (!fault.empty()) throw py::value_error(path + ": " + fault);
    return warning;
  }

  py::list top(std::size_t n) {
    ranking ranked;
    locked([&] { ranked = tally_->top(n); });
    return ranking_list(ranked);
  }

  void merge(tally_core& later) {
    if (&later == this) throw py::value_error("a tally cannot merge itself");
    py::gil_scoped_release free;
    std::scoped_lock lock(lock_, later.lock_);
    tally_->merge(*later.tally_);
  }

  // state: the words in order of first occurrence, their counts, and whether text was converted.
  py::tuple state() {
    std::vector<std::string> words;
    std::vector<std::uint64_t> counts;
    bool converted = false;
    locked([&] {
      const word_counts& total = tally_->total();
      const auto c = total.counts();
      counts.assign(c.begin(), c.end());
      words.reserve(c.size());
      for (std::size_t i = 0; i < c.size(); ++i) {
        words.emplace_back(total.interned().word(static_cast<word_interner::id>(i)));
      }
      converted = tally_->converted();
    });
    return py::make_tuple(py::cast(words), py::cast(counts), converted);
  }

  // rules: (tag patterns, stop words, min_length, merge groups, script), files read.
  py::tuple rules() {
    std::vector<std::string> pos, stop;
    std::size_t min_length = 0;
    std::unordered_map<std::string, std::vector<std::string>> groups;
    std::string script;
    locked([&] {
      const tally_rules& r = tally_->rules();
      for (const tag_pattern& p : r.rule.tags) pos.push_back(p.name + (p.prefix ? "*" : ""));
      stop.assign(r.stop_words.begin(), r.stop_words.end());
      min_length = r.rule.min_length;
      r.merge.for_each_word([&](std::string_view word, std::string_view canonical) {
        auto& group = groups[std::string(canonical)];
        if (group.empty()) group.emplace_back(canonical);
        if (word != canonical) group.emplace_back(word);
      });
      script = script_name(tally_->choice().asked());
    });
    py::list merge;
    for (auto& [canonical, group] : groups) merge.append(py::cast(group));
    return py::make_tuple(py::cast(pos), py::cast(stop), min_length, merge, script);
  }

  void restore(const std::vector<std::string>& words, const std::vector<std::uint64_t>& counts,
               bool converted) {
    if (words.size() != counts.size()) throw py::value_error("words and counts differ in number");
    locked([&] {
      if (converted) tally_->convert_rules();
      for (std::size_t i = 0; i < words.size(); ++i) {
        tally_->add_count(words[i], counts[i], converted);
      }
    });
  }

 private:
  template <class F>
  void locked(F f) {
    py::gil_scoped_release free;
    const std::lock_guard lock(lock_);
    f();
  }

  std::mutex lock_;
  std::optional<text_tally> tally_;
};

}  // namespace
}  // namespace cipin

PYBIND11_MODULE(_cipin, m) {
  using namespace cipin;
  m.doc() = "The compiled half of cipin: cutting, tagging, keywords and counting.";
  if (!add_pair_type(m.ptr())) throw py::error_already_set();

  py::class_<tokenizer_core>(m, "TokenizerCore")
      .def(py::init<>())
      .def("cut", &tokenizer_core::cut, py::arg("text"), py::arg("mode"))
      .def("search", &tokenizer_core::search, py::arg("text"), py::arg("hmm"), py::arg("grams"),
           py::arg("with_spans"))
      .def("tag", &tokenizer_core::tag, py::arg("text"), py::arg("hmm"))
      .def("add_word", &tokenizer_core::add_word, py::arg("word"), py::arg("freq"), py::arg("tag"))
      .def("suggest_word", &tokenizer_core::suggest_word)
      .def("suggest_split", &tokenizer_core::suggest_split)
      .def("frequency", &tokenizer_core::frequency)
      .def_property_readonly("total", &tokenizer_core::total)
      .def("tfidf", &tokenizer_core::tfidf, py::arg("text"), py::arg("allow"), py::arg("with_flag"),
           py::arg("idf"), py::arg("stop_words"), py::arg("top"))
      .def("textrank", &tokenizer_core::textrank, py::arg("text"), py::arg("allow"),
           py::arg("stop_words"), py::arg("top"));

  py::class_<idf_table>(m, "IdfTable").def(py::init(&read_idf), py::arg("path"));

  py::class_<tally_core>(m, "TallyCore")
      .def(py::init([](const std::vector<std::string>& pos,
                       const std::vector<std::string>& stop_words,
                       const std::vector<std::string>& stop_files, std::size_t min_length,
                       const std::vector<std::vector<std::string>>& groups,
                       const std::vector<std::string>& merge_files, const std::string& script) {
             return new tally_core(
                 rules_of(pos, stop_words, stop_files, min_length, groups, merge_files, script));
           }),
           py::arg("pos"), py::arg("stop_words"), py::arg("stop_files"), py::arg("min_length"),
           py::arg("groups"), py::arg("merge_files"), py::arg("script"))
      .def("add", &tally_core::add)
      .def("add_file", &tally_core::add_file, py::arg("path"), py::arg("encoding"))
      .def("top", &tally_core::top)
      .def("merge", &tally_core::merge)
      .def("state", &tally_core::state)
      .def("rules", &tally_core::rules)
      .def("restore", &tally_core::restore);
}
