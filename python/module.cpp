// _cipin: the compiled half of `import cipin`: conversions between Python's objects and the
// library's, with the GIL released around every call that cuts. The Python half (cipin/*.py)
// gives the reference segmenter's API its generators, defaults and argument checks.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/corpus_cut.h"
#include "analysis/new_words.h"
#include "count/keywords.h"
#include "count/parallel_pieces.h"
#include "count/reference_keywords.h"
#include "count/text_tally.h"
#include "count/word_counts.h"
#include "model/idf_table.h"
#include "model/model.h"
#include "python/pair_type.h"
#include "segment/char_class.h"
#include "segment/count_rule.h"
#include "segment/script.h"
#include "segment/search_grams.h"
#include "segment/shared_tokenizer.h"
#include "text_io/idf_file.h"
#include "text_io/main_dictionary.h"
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

// owned: a new reference, or the Python error that stopped it being made.
py::object owned(PyObject* made) {
  if (!made) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(made);
}

py::object new_str(std::string_view utf8) {
  return owned(PyUnicode_DecodeUTF8(utf8.data(), static_cast<Py_ssize_t>(utf8.size()), nullptr));
}

// kept_vector: a vector the thread keeps from call to call, for the tokens of a text, as the
// segmenter keeps its scratch: fresh pages for a million tokens on every call cost more than the
// cut. A vector past kKeptBytes is let go after the call: a thread keeps at most that much of
// each kind. A call made while the thread's vector is in use (from a finaliser, say) has its own.
template <class T>
class kept_vector {
 public:
  static constexpr std::size_t kKeptBytes = std::size_t{256} << 20;

  kept_vector() : items_(in_use_ ? &own_ : &kept_) {
    if (items_ == &kept_) in_use_ = true;
    items_->clear();
  }
  ~kept_vector() {
    if (items_ != &kept_) return;
    if (kept_.capacity() * sizeof(T) > kKeptBytes) std::vector<T>().swap(kept_);
    in_use_ = false;
  }
  kept_vector(const kept_vector&) = delete;
  kept_vector& operator=(const kept_vector&) = delete;
  std::vector<T>& operator*() { return *items_; }
  std::vector<T>* operator->() { return items_; }

 private:
  std::vector<T>* items_;
  std::vector<T> own_;
  static thread_local std::vector<T> kept_;
  static thread_local bool in_use_;
};
template <class T>
thread_local std::vector<T> kept_vector<T>::kept_;
template <class T>
thread_local bool kept_vector<T>::in_use_ = false;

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
  const std::vector<std::string_view>& tokens() { return *tokens_; }

 private:
  std::string_view text_;
  kept_vector<std::string_view> tokens_;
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

  // get: the str of `token`, which must outlive the cache; throws the Python error when it
  // cannot be made.
  py::object get(std::string_view token) {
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
      s = {head, token, new_str(token)};
    }
    return s.str;
  }

 private:
  struct slot {
    std::uint64_t head = 0;
    std::string_view token;
    py::object str;
  };
  std::vector<slot> slots_;
  std::size_t mask_;
};

// list_of: a list of `n` items, the i-th made by item(i) (a new object, never null).
template <class Item>
py::list list_of(std::size_t n, Item item) {
  py::list out = owned(PyList_New(static_cast<Py_ssize_t>(n)));
  for (std::size_t i = 0; i < n; ++i) {
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), item(i).release().ptr());
  }
  return out;
}

py::list to_list(const std::vector<std::string_view>& tokens) {
  str_cache strs(tokens.size());
  return list_of(tokens.size(), [&](std::size_t i) { return strs.get(tokens[i]); });
}

// A token of the search cut with its place in code points.
struct spanned {
  std::string_view word;
  std::uint64_t start, end;
};

class tokenizer_core {
 public:
  tokenizer_core() = default;
  // A tokenizer that cuts by `dictionary` instead of the built-in one.
  explicit tokenizer_core(std::shared_ptr<const main_dictionary> dictionary)
      : tokenizer_(dictionary->words(), dictionary) {}

  py::list cut(const py::str& text, int mode) {
    if (mode < 0 || mode > 2) throw py::value_error("no such cut mode");
    return cut_utf8(utf8_of(text), static_cast<cut_mode>(mode));
  }

  // search: cut_for_search's tokens (with_spans false) or tokenize's triples, places from
  // `start` on.
  py::list search(const py::str& text, bool hmm, bool grams, bool with_spans,
                  std::uint64_t start = 0) {
    return search_utf8(utf8_of(text), hmm, grams, with_spans, start);
  }

  // tag: pairs of posseg's cut. The tags are views into the model or the user's words, so the
  // pairs are made before the words are let go.
  py::list tag(const py::str& text, bool hmm) { return tag_utf8(utf8_of(text), hmm); }

  py::list cut_utf8(std::string_view utf8, cut_mode mode) {
    token_list out(utf8);
    {
      py::gil_scoped_release free;
      tokenizer_.cut([&](segmenter& seg, const user_words&) {
        seg.segment_as_reference(out.text(), mode, [&](std::string_view token) { out.add(token); });
        return 0;
      });
    }
    return to_list(out.tokens());
  }

  py::list search_utf8(std::string_view utf8, bool hmm, bool grams, bool with_spans,
                       std::uint64_t start) {
    token_list out(utf8);
    kept_vector<spanned> kept;
    std::vector<spanned>& found = *kept;
    {
      py::gil_scoped_release free;
      tokenizer_.cut([&](segmenter& seg, const user_words& words) {
        seg.segment_as_reference(out.text(), hmm ? cut_mode::precise : cut_mode::precise_no_hmm,
                                 [&](std::string_view token) { out.add(token); });
        search_grams search(words, grams, start);
        for (const std::string_view token : out.tokens()) {
          search.add(token, [&](std::string_view word, std::uint64_t from, std::uint64_t to) {
            found.push_back({word, from, to});
          });
        }
        return 0;
      });
    }
    str_cache strs(found.size());
    return list_of(found.size(), [&](std::size_t i) {
      py::object word = strs.get(found[i].word);
      if (!with_spans) return word;
      return owned(Py_BuildValue("(OKK)", word.ptr(),
                                 static_cast<unsigned long long>(found[i].start),
                                 static_cast<unsigned long long>(found[i].end)));
    });
  }

  // tag_utf8: the pairs are made once the tokenizer's words are let go (a finaliser run by a
  // new object may add a word), so the tags, views into the model or the words, are copied out
  // first: a text has a few dozen of them.
  py::list tag_utf8(std::string_view utf8, bool hmm) {
    kept_vector<std::pair<std::string_view, std::uint32_t>> kept;
    auto& tagged = *kept;
    std::deque<std::string> tags;  // each tag once; the map's keys are views into them
    std::unordered_map<std::string_view, std::uint32_t> index_of;
    {
      py::gil_scoped_release free;
      tokenizer_.cut([&](segmenter& seg, const user_words&) {
        seg.tag_as_reference(utf8, hmm, [&](std::string_view token, std::string_view tag) {
          auto found = index_of.find(tag);
          if (found == index_of.end()) {
            const auto index = static_cast<std::uint32_t>(tags.size());
            found = index_of.emplace(tags.emplace_back(tag), index).first;
          }
          tagged.emplace_back(token, found->second);
        });
        return 0;
      });
    }
    std::vector<py::object> flags;
    flags.reserve(tags.size());
    for (const std::string& tag : tags) flags.push_back(new_str(tag));
    str_cache words(tagged.size());
    return list_of(tagged.size(), [&](std::size_t i) {
      py::object word = words.get(tagged[i].first);
      py::object flag = flags[tagged[i].second];
      return owned(make_pair(word.release().ptr(), flag.release().ptr()));
    });
  }

  std::uint64_t add_word(const py::str& word, std::optional<std::uint64_t> frequency,
                         std::optional<std::string> tag) {
    const std::string_view w = utf8_of(word);
    py::gil_scoped_release free;
    return tokenizer_.change([&](user_words& words) {
      return words.add(w, frequency, tag ? std::string_view(*tag) : "");
    });
  }

  bool breaks_blocks() { return tokenizer_.breaks_blocks(); }

  // keep_whole: keeps `phrase` whole from now on (kept_phrases.h); ValueError for an empty
  // phrase or one holding a line end.
  void keep_whole(const py::str& phrase, const std::string& tag) {
    const std::string_view p = utf8_of(phrase);
    std::string fault;
    {
      py::gil_scoped_release free;
      tokenizer_.change_kept([&](kept_phrases& kept) {
        try {
          kept.add(p, tag);
        } catch (const std::invalid_argument& e) {
          fault = e.what();
        }
      });
    }
    if (!fault.empty()) throw py::value_error(fault);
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
    const bool flagged = with_flag && allow;
    std::vector<flagged_keyword> ranked;
    {
      py::gil_scoped_release free;
      tokenizer_.cut([&](segmenter& seg, const user_words& user) {
        ranked = reference_tfidf(seg, user, utf8, allow ? &*allow : nullptr, flagged, top,
                                 idf_lookup_of(idf), stop_words);
        return 0;
      });
    }
    return list_of(ranked.size(), [&](std::size_t i) {
      const flagged_keyword& k = ranked[i];
      return owned(Py_BuildValue("(OOd)", new_str(k.word).ptr(),
                                 flagged ? new_str(k.flag).ptr() : Py_None, k.weight));
    });
  }

  // textrank: (word, weight) of the `top` (all when 0), over the tokens tagged with one of
  // `allow`.
  py::list textrank(const py::str& text, const std::vector<std::string>& allow,
                    const word_set& stop_words, std::size_t top) {
    const std::string_view utf8 = utf8_of(text);
    keyword_ranking ranked;
    {
      py::gil_scoped_release free;
      tokenizer_.cut([&](segmenter& seg, const user_words&) {
        ranked = reference_textrank(seg, utf8, allow, stop_words, top);
        return 0;
      });
    }
    return list_of(ranked.size(), [&](std::size_t i) {
      return owned(Py_BuildValue("(Od)", new_str(ranked[i].word).ptr(), ranked[i].weight));
    });
  }

 private:
  shared_tokenizer tokenizer_;
};

// Streams: the generators cut a text a part at a time (tokenizer_core::part), so that memory
// holds a part (about kPart characters, more where a block runs on), never the whole text's
// tokens or its UTF-8. A part ends between a block of the reference's cut and what is not, where
// the cut of the whole falls apart into the cuts of its parts.
constexpr Py_ssize_t kPart = Py_ssize_t{1} << 16;

// part_end: the first place from `at` + kPart on where a block of the cut (its tagger's, with
// `tagging`) begins or ends in `text` (one that begins after a line end, with `lines`: phrases
// kept whole cover any character but those), or the text's end.
Py_ssize_t part_end(const py::str& text, Py_ssize_t at, bool tagging, bool lines) {
  const Py_ssize_t length = PyUnicode_GET_LENGTH(text.ptr());
  const int kind = PyUnicode_KIND(text.ptr());
  const void* data = PyUnicode_DATA(text.ptr());
  const auto block = [&](Py_ssize_t i) {
    return is_reference_block_char(static_cast<UChar32>(PyUnicode_READ(kind, data, i)), tagging);
  };
  Py_ssize_t end = at + kPart;
  if (end >= length) return length;
  if (lines) {
    while (end < length && (PyUnicode_READ(kind, data, end - 1) != '\n' || !block(end))) ++end;
    return end;
  }
  while (end < length && block(end - 1) == block(end)) ++end;
  return end;
}

// part: (the tokens of the part of `text` from character `at` on, where the next part starts);
// no tokens once `at` is the text's end. `kind` 0: cut in `mode` (cut_mode); 1: the search cut,
// 2: tokenize's triples (with the grams when `mode` is 1); 3: posseg's pairs.
py::object part(tokenizer_core& core, const py::str& text, Py_ssize_t at, int kind, int mode,
                bool hmm) {
  if (PyUnicode_READY(text.ptr()) < 0) throw py::error_already_set();
  if (kind < 0 || kind > 3 || (kind == 0 && (mode < 0 || mode > 2))) {
    throw py::value_error("no such cut");
  }
  const Py_ssize_t length = PyUnicode_GET_LENGTH(text.ptr());
  if (at < 0 || at > length) throw py::value_error("no such place in the text");
  py::list tokens;
  Py_ssize_t end = at;
  if (at == length) {
    tokens = owned(PyList_New(0));
  } else {
    end = part_end(text, at, kind == 3, core.breaks_blocks());
    const py::str piece = owned(PyUnicode_Substring(text.ptr(), at, end));
    const std::string_view utf8 = utf8_of(piece);
    tokens = kind == 0   ? core.cut_utf8(utf8, static_cast<cut_mode>(mode))
             : kind == 3 ? core.tag_utf8(utf8, hmm)
                         : core.search_utf8(utf8, hmm, mode == 1, kind == 2,
                                            static_cast<std::uint64_t>(at));
  }
  return owned(Py_BuildValue("(On)", tokens.ptr(), end));
}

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
  return list_of(top.size(), [&](std::size_t i) {
    return owned(Py_BuildValue("(OK)", new_str(top[i].word).ptr(),
                               static_cast<unsigned long long>(top[i].count)));
  });
}

// Files are read as cipin-cli reads them on one thread: a piece of 256 KiB at a time.
constexpr std::size_t kFilePiece = std::size_t{256} << 10;

// read_counted: opens the file at `path` and reads it in `encoding` as cipin-cli reads its files,
// counted by `count(input)`, which returns the fault ("" for none); the fault, or why the file
// could not be opened, and the input's warning.
template <class Count>
std::pair<std::string, std::string> read_counted(const std::string& path,
                                                 const std::string& encoding, Count count) {
  file_source file(path);
  if (!file.error().empty()) return {file.error(), {}};
  text_input input(file, encoding, kFilePiece);
  std::string fault = count(input);
  return {std::move(fault), input.warning()};
}

// shared_by_threads: what an object Python threads may share holds to: one at a time, the lock
// waited for and held with the GIL released.
class shared_by_threads {
 protected:
  template <class F>
  void locked(F f) {
    py::gil_scoped_release free;
    const std::lock_guard lock(lock_);
    f();
  }

  std::mutex lock_;
};

// A tally Python threads may share: one adds at a time. The lock is waited for, and held, with
// the GIL released, and no Python object is made or dropped under it: a thread holding the GIL
// while it waited would stop every other, and a finaliser run under the lock could wait for it.
class tally_core : shared_by_threads {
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
      word_counts counts = tally_->make_counts();
      parallel_pieces<word_counts> counter(1, [&] { return tally_->make_counts(); });
      counted_text counted;
      std::tie(fault, warning) = read_counted(path, encoding, [&](text_input& input) {
        counted = count_text(input, tally_->choice(), counter, counts, cut_as<word_counts>,
                             [](const text_cut&) {});
        return counted.fault;
      });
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
  std::optional<text_tally> tally_;
};

// New-word counts Python threads may share, locked as a tally is: texts and files added as
// cipin-cli adds its files, ranked by the judge cipin-cli ranks by.
class new_words_core : shared_by_threads {
 public:
  new_words_core(unsigned max_length, const std::string& script_name)
      : counts_(make_counts(max_length)), choice_(choice_of(script_name)) {}

  void add(const py::str& text) {
    const std::string_view utf8 = utf8_of(text);
    locked([&] { counts_.add_text(cut_, choice_, utf8); });
  }

  // add_file: as tally_core::add_file.
  std::string add_file(const std::string& path, const std::string& encoding) {
    if (!is_known_encoding(encoding)) throw py::value_error("no such encoding: " + encoding);
    std::string fault, warning;
    locked([&] {
      corpus_cut total(new_word_counts::cut_options(), &counts_);
      parallel_pieces<corpus_cut> cutter(1,
                                         [] { return corpus_cut(new_word_counts::cut_options()); });
      counts_.start_file();
      std::tie(fault, warning) = read_counted(path, encoding, [&](text_input& input) {
        return count_text(input, choice_, cutter, total, cut_as<corpus_cut>, [](const text_cut&) {})
            .fault;
      });
      counts_.end_file(fault.empty());
    });
    if (!fault.empty()) throw py::value_error(path + ": " + fault);
    return warning;
  }

  void merge(new_words_core& later) {
    if (&later == this) throw py::value_error("new-word counts cannot merge themselves");
    py::gil_scoped_release free;
    std::scoped_lock lock(lock_, later.lock_);
    try {
      counts_.merge(later.counts_);
    } catch (const std::invalid_argument& e) {
      throw py::value_error(e.what());
    }
  }

  // rank: (word, count, cohesion, left variety, right variety, likeness, score) of the top
  // words.
  py::list rank(std::size_t top, std::uint64_t min_count, const std::vector<std::string>& stop,
                const std::vector<std::string>& stop_files) {
    word_set stop_words(stop.begin(), stop.end());
    for (const std::string& path : stop_files) {
      read_file(path, [&](file_source& source) {
        const std::string fault = add_stop_words(source, stop_words);
        return fault.empty() ? fault : path + ": " + fault;
      });
    }
    std::vector<new_word> rows;
    locked([&] {
      rows = rank_new_words(counts_, dictionary_judge(choice_, &stop_words),
                            {.top = top, .min_count = min_count});
    });
    return list_of(rows.size(), [&](std::size_t i) {
      const new_word& r = rows[i];
      return owned(Py_BuildValue("(OKddddd)", new_str(r.word).ptr(),
                                 static_cast<unsigned long long>(r.count), r.cohesion,
                                 r.left_variety, r.right_variety, r.likeness, r.score));
    });
  }

  unsigned max_length() const { return counts_.max_length(); }
  std::string script_asked() const { return std::string(script_name(choice_.asked())); }

  py::bytes state() {
    std::string bytes;
    locked([&] { bytes = counts_.serialize(); });
    return py::bytes(bytes);
  }

  void restore(const py::bytes& bytes) {
    const std::string copy = bytes;
    try {
      new_word_counts restored = new_word_counts::deserialize(copy);
      locked([&] { counts_ = std::move(restored); });
    } catch (const std::invalid_argument& e) {
      throw py::value_error(e.what());
    }
  }

 private:
  static new_word_counts make_counts(unsigned max_length) {
    if (max_length < 2 || max_length > new_word_counts::kMaxLength) {
      throw py::value_error("max_length is 2 to 8, not " + std::to_string(max_length));
    }
    return new_word_counts(max_length);
  }
  static cut_choice choice_of(const std::string& name) {
    const std::optional<script> s = script_named(name);
    if (!s) throw py::value_error("no such script: " + name);
    return cut_choice(*s);
  }
  new_word_counts counts_;
  cut_choice choice_;
  corpus_cut cut_{new_word_counts::cut_options()};
};

}  // namespace
}  // namespace cipin

PYBIND11_MODULE(_cipin, m) {
  using namespace cipin;
  m.doc() = "The compiled half of cipin: cutting, tagging, keywords and counting.";
  if (!add_pair_type(m.ptr())) throw py::error_already_set();

  py::class_<tokenizer_core>(m, "TokenizerCore")
      .def(py::init<>())
      .def(
          py::init([](const std::string& path, const std::string& folder, const std::string& file) {
            main_dictionary_load got;
            {
              py::gil_scoped_release free;
              got = load_main_dictionary(path, path, dictionary_cache{folder, file});
            }
            if (!got.error.empty()) throw py::value_error(got.error);
            return std::make_unique<tokenizer_core>(std::move(got.dictionary));
          }),
          py::arg("dictionary"), py::arg("cache_folder"), py::arg("cache_file"))
      .def_static("default_cache_folder", [] { return default_dictionary_cache().folder; })
      .def("cut", &tokenizer_core::cut, py::arg("text"), py::arg("mode"))
      .def("search", &tokenizer_core::search, py::arg("text"), py::arg("hmm"), py::arg("grams"),
           py::arg("with_spans"), py::arg("start") = 0)
      .def("part", &part, py::arg("text"), py::arg("at"), py::arg("kind"), py::arg("mode"),
           py::arg("hmm"))
      .def("tag", &tokenizer_core::tag, py::arg("text"), py::arg("hmm"))
      .def("add_word", &tokenizer_core::add_word, py::arg("word"), py::arg("freq"), py::arg("tag"))
      .def("keep_whole", &tokenizer_core::keep_whole, py::arg("phrase"), py::arg("tag"))
      .def("suggest_word", &tokenizer_core::suggest_word)
      .def("suggest_split", &tokenizer_core::suggest_split)
      .def("frequency", &tokenizer_core::frequency)
      .def_property_readonly("total", &tokenizer_core::total)
      .def("tfidf", &tokenizer_core::tfidf, py::arg("text"), py::arg("allow"), py::arg("with_flag"),
           py::arg("idf"), py::arg("stop_words"), py::arg("top"))
      .def("textrank", &tokenizer_core::textrank, py::arg("text"), py::arg("allow"),
           py::arg("stop_words"), py::arg("top"));

  py::class_<idf_table>(m, "IdfTable").def(py::init(&read_idf), py::arg("path"));

  m.def("keyword_stop_words", [] {
    const auto words = builtin_keyword_stop_words();
    return std::vector<std::string>(words.begin(), words.end());
  });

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

  py::class_<new_words_core>(m, "NewWordsCore")
      .def(py::init<unsigned, const std::string&>(), py::arg("max_length"), py::arg("script"))
      .def("add", &new_words_core::add)
      .def("add_file", &new_words_core::add_file, py::arg("path"), py::arg("encoding"))
      .def("merge", &new_words_core::merge)
      .def("rank", &new_words_core::rank, py::arg("top"), py::arg("min_count"),
           py::arg("stop_words"), py::arg("stop_files"))
      .def_property_readonly("max_length", &new_words_core::max_length)
      .def_property_readonly("script", &new_words_core::script_asked)
      .def("state", &new_words_core::state)
      .def("restore", &new_words_core::restore);
}
