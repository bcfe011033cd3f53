#include "count/keywords.h"

#include <unicode/ucasemap.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "model/model.h"
#include "segment/char_class.h"

namespace cipin {
namespace {

// The reference's own stop words for keywords, compared with the lower case of a word.
constexpr std::array<std::string_view, 31> kBuiltinStopWords = {
    "the",  "of",   "is", "and",  "to",   "in",  "that", "we",   "for",   "an",  "are",
    "by",   "be",   "as", "on",   "with", "can", "if",   "from", "which", "you", "it",
    "this", "then", "at", "have", "all",  "not", "one",  "has",  "or"};

std::string lower_case(std::string_view word) {
  bool ascii = true;
  for (char c : word) ascii &= static_cast<unsigned char>(c) < 0x80;
  std::string out(word);
  if (ascii) {
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
  }
  UErrorCode status = U_ZERO_ERROR;
  // The root locale's full mapping, as Python's str.lower; opened once a thread.
  thread_local const std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(
      ucasemap_open("", 0, &status), &ucasemap_close);
  if (!map) return out;
  // Full case mapping can lengthen a word (İ becomes i and a combining dot).
  out.resize(word.size() + 4);
  for (;;) {
    status = U_ZERO_ERROR;
    const std::int32_t n =
        ucasemap_utf8ToLower(map.get(), out.data(), static_cast<std::int32_t>(out.size()),
                             word.data(), static_cast<std::int32_t>(word.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(n));
      continue;
    }
    if (U_FAILURE(status)) return std::string(word);
    out.resize(static_cast<std::size_t>(n));
    return out;
  }
}

// Python's float sum of small whole numbers is exact, so the order of adding does not matter.
double as_double(std::uint64_t n) { return static_cast<double>(n); }

}  // namespace

std::span<const std::string_view> builtin_keyword_stop_words() { return kBuiltinStopWords; }

bool is_keyword_stop_word(std::string_view word, const std::unordered_set<std::string>& extra,
                          bool builtin) {
  // Han characters alone have no lower case of their own, and no built-in stop word is one.
  if (han_only(word)) return !extra.empty() && extra.contains(std::string(word));
  const std::string lower = lower_case(word);
  return (builtin && std::find(kBuiltinStopWords.begin(), kBuiltinStopWords.end(), lower) !=
                         kBuiltinStopWords.end()) ||
         (!extra.empty() && extra.contains(lower));
}

void builtin_idf(std::span<const std::string_view> words, std::span<double> out) {
  model::builtin().idf_all(words, out);
}

std::vector<weighed_place> rank_tfidf(std::span<const std::string_view> words,
                                      std::span<const std::uint64_t> counts, std::size_t top,
                                      const idf_lookup& idf,
                                      const std::unordered_set<std::string>& stop_words,
                                      bool builtin_stop_words) {
  std::vector<std::size_t> kept;
  double total = 0;
  for (std::size_t w = 0; w < counts.size(); ++w) {
    if (counts[w] == 0 || is_keyword_stop_word(words[w], stop_words, builtin_stop_words)) continue;
    kept.push_back(w);
    total += as_double(counts[w]);
  }
  std::vector<std::string_view> kept_words(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) kept_words[i] = words[kept[i]];
  std::vector<double> idfs(kept.size());
  idf(kept_words, idfs);
  std::vector<double> weight(counts.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    weight[kept[i]] = as_double(counts[kept[i]]) * (idfs[i] / total);
  }
  // A stable sort by weight is a sort by weight, then by first occurrence; only the top is
  // needed in order.
  const std::size_t n = top == 0 ? kept.size() : std::min(top, kept.size());
  std::partial_sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(n), kept.end(),
                    [&](std::size_t a, std::size_t b) {
                      return weight[a] != weight[b] ? weight[a] > weight[b] : a < b;
                    });
  std::vector<weighed_place> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back({kept[i], weight[kept[i]]});
  return out;
}

idf_lookup idf_lookup_of(const idf_table* table) {
  if (!table) return builtin_idf;
  return [table](std::span<const std::string_view> words, std::span<double> out) {
    for (std::size_t i = 0; i < words.size(); ++i) out[i] = table->idf(words[i]);
  };
}

keyword_ranking rank_tfidf(const word_counts& counts, std::size_t top, const idf_lookup& idf,
                           const std::unordered_set<std::string>& stop_words,
                           bool builtin_stop_words) {
  const auto c = counts.counts();
  const word_interner& interned = counts.interned();
  std::vector<std::string_view> words(c.size());
  for (word_interner::id w = 0; w < c.size(); ++w) words[w] = interned.word(w);
  keyword_ranking out;
  for (const weighed_place& p : rank_tfidf(words, c, top, idf, stop_words, builtin_stop_words)) {
    out.push_back({std::string(words[p.place]), p.weight, c[p.place]});
  }
  return out;
}

textrank_graph::textrank_graph(count_rule rule, const std::unordered_set<std::string>* stop_words,
                               const user_words* user, const model& m, bool builtin_stop_words)
    : rule_(std::move(rule)),
      stop_words_(stop_words),
      builtin_stop_words_(builtin_stop_words),
      segmenter_(m, user) {
  if (rule_.tags.empty()) rule_.tags = {{"ns"}, {"n"}, {"vn"}, {"v"}};
}

void textrank_graph::set_conversion(const script_converter* converter, const user_words* user,
                                    const std::unordered_set<std::string>* converted_stop_words,
                                    const kept_phrases* kept) {
  converter_ = converter;
  converted_stop_words_ = converted_stop_words;
  segmenter_.set_conversion(converter, user, kept);
}

void textrank_graph::add(std::string_view token, std::string_view tag) {
  word_interner::id id = kLeftOut;
  if (rule_.counts(token, tag)) {
    const std::string_view one[] = {token};
    words_.intern_all(one, std::span<word_interner::id>(&id, 1));
    if (id >= counts_.size()) {
      counts_.resize(words_.size(), 0);
      stop_.resize(words_.size(), kUnknown);
    }
    if (stop_[id] == kUnknown) {
      static const std::unordered_set<std::string> kNoExtra;
      const bool stop =
          converter_
              ? is_keyword_stop_word(converter_->convert_word(token),
                                     converted_stop_words_ ? *converted_stop_words_ : kNoExtra,
                                     builtin_stop_words_)
              : is_keyword_stop_word(token, stop_words_ ? *stop_words_ : kNoExtra,
                                     builtin_stop_words_);
      stop_[id] = stop ? kStop : kKeep;
    }
    if (stop_[id] == kStop) {
      id = kLeftOut;
    } else {
      ++counts_[id];
    }
  }
  if (!ended_ && head_.size() < kSpan - 1) head_.push_back(id);
  unpaired_.push_back(id);
  if (unpaired_.size() == kSpan) pair_first();
}

void textrank_graph::add_words(std::string_view piece) {
  const auto each = [this](std::string_view token, std::string_view tag) { add(token, tag); };
  if (rule_.reference_cut) {
    segmenter_.tag_as_reference(piece, true, each);
  } else {
    segmenter_.segment_tagged(piece, each);
  }
}

// The reference pairs each token with the kSpan - 1 after it, a token at a time, and the order
// in which pairs are first seen decides both the order of the sums and ties; so a token's pairs
// are taken once the tokens after it are known.
void textrank_graph::pair_first() {
  const word_interner::id first = unpaired_.front();
  if (first != kLeftOut) {
    for (std::size_t k = 1; k < unpaired_.size(); ++k) {
      const word_interner::id later = unpaired_[k];
      if (later == kLeftOut) continue;
      count_pair(first, later, 1);
    }
  }
  unpaired_.pop_front();
}

void textrank_graph::count_pair(word_interner::id earlier, word_interner::id later,
                                std::uint64_t count) {
  const std::uint64_t key = (std::uint64_t{earlier} << 32) | later;
  constexpr std::uint32_t kNew = ~std::uint32_t{0};
  if (const std::uint32_t p = pair_index_.find(key, kNew); p != kNew) {
    pairs_[p].count += count;
    return;
  }
  pairs_.push_back({earlier, later, count});
  try {
    pair_index_.add(key, static_cast<std::uint32_t>(pairs_.size() - 1));
  } catch (...) {
    pairs_.pop_back();
    throw;
  }
}

void textrank_graph::end_text() {
  while (!unpaired_.empty()) pair_first();
  ended_ = true;
}

void textrank_graph::merge(textrank_graph& later) {
  const std::vector<word_interner::id> ids = words_.intern_from(later.words_);
  auto id_of = [&](word_interner::id w) { return w == kLeftOut ? kLeftOut : ids[w]; };
  counts_.resize(words_.size(), 0);
  stop_.resize(words_.size(), kUnknown);
  for (word_interner::id w = 0; w < ids.size(); ++w) {
    counts_[ids[w]] += later.counts_[w];
    stop_[ids[w]] = later.stop_[w];
  }
  if (later.ended_) {
    end_text();
  } else {
    // Later's first tokens follow this one's last: the pairs of this one's last tokens come
    // first, as the reference takes them a token at a time. They leave unpaired_ as later's
    // head enters it.
    for (word_interner::id w : later.head_) {
      unpaired_.push_back(id_of(w));
      if (!ended_ && head_.size() < kSpan - 1) head_.push_back(id_of(w));
      if (unpaired_.size() == kSpan) pair_first();
    }
  }
  for (const pair_count& p : later.pairs_) count_pair(ids[p.from], ids[p.to], p.count);
  // What is left unpaired is later's (its head, when it holds fewer tokens than a span).
  if (later.ended_ || later.head_.size() == kSpan - 1) {
    unpaired_.clear();
    for (word_interner::id w : later.unpaired_) unpaired_.push_back(id_of(w));
  }
  ended_ = ended_ || later.ended_;
  later.clear();
}

void textrank_graph::clear() {
  words_.truncate(0);
  counts_.clear();
  stop_.clear();
  pairs_.clear();
  pair_index_.clear();
  unpaired_.clear();
  head_.clear();
  ended_ = false;
}

keyword_ranking textrank_graph::rank(std::size_t top) const {
  // The graph's nodes in the order they joined it (a pair's earlier word, then its later),
  // each with its edges in the order the pairs were first seen; a pair of a word with itself
  // gives it two.
  constexpr std::uint32_t kAbsent = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> node_of(words_.size(), kAbsent);
  std::vector<word_interner::id> nodes;
  struct edge {
    std::uint32_t to;
    double weight;
  };
  std::vector<std::vector<edge>> edges;
  auto node = [&](word_interner::id w) {
    if (node_of[w] == kAbsent) {
      node_of[w] = static_cast<std::uint32_t>(nodes.size());
      nodes.push_back(w);
      edges.emplace_back();
    }
    return node_of[w];
  };
  for (const pair_count& p : pairs_) {
    const std::uint32_t a = node(p.from);
    const std::uint32_t b = node(p.to);
    edges[a].push_back({b, as_double(p.count)});
    edges[b].push_back({a, as_double(p.count)});
  }
  const std::size_t n = nodes.size();
  constexpr double d = 0.85;
  std::vector<double> ws(n, 1.0 / (n ? static_cast<double>(n) : 1.0));
  std::vector<double> out_sum(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (const edge& e : edges[i]) out_sum[i] += e.weight;
  }
  std::vector<std::uint32_t> by_bytes(n);
  for (std::uint32_t i = 0; i < n; ++i) by_bytes[i] = i;
  std::sort(by_bytes.begin(), by_bytes.end(), [&](std::uint32_t a, std::uint32_t b) {
    return words_.word(nodes[a]) < words_.word(nodes[b]);
  });
  for (int round = 0; round < 10; ++round) {
    for (std::uint32_t i : by_bytes) {
      double s = 0;
      for (const edge& e : edges[i]) s += e.weight / out_sum[e.to] * ws[e.to];
      ws[i] = (1 - d) + d * s;
    }
  }
  double min_rank = std::numeric_limits<double>::max();
  // The smallest positive double, not the lowest: the reference starts its maximum there, and
  // ranks are positive, so the two agree to the bit.
  double max_rank = std::numeric_limits<double>::min();
  for (double w : ws) {
    if (w < min_rank) min_rank = w;
    if (w > max_rank) max_rank = w;
  }
  keyword_ranking out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back({std::string(words_.word(nodes[i])),
                   (ws[i] - min_rank / 10.0) / (max_rank - min_rank / 10.0), counts_[nodes[i]]});
  }
  std::stable_sort(out.begin(), out.end(), [](const keyword_entry& a, const keyword_entry& b) {
    return a.weight > b.weight;
  });
  if (top != 0 && out.size() > top) out.resize(top);
  return out;
}

}  // namespace cipin
