#include "analysis/new_words.h"

#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "analysis/internal/new_word_table.h"
#include "segment/char_class.h"
#include "segment/hmm.h"
#include "segment/script_converter.h"

namespace cipin {

new_word_counts::new_word_counts(unsigned max_length, std::size_t max_grams)
    : max_length_(max_length),
      max_grams_(std::max<std::size_t>(max_grams, 2)),
      total_(std::make_unique<new_word_table>()),
      file_(std::make_unique<new_word_table>()) {
  if (max_length < 2 || max_length > kMaxLength) {
    throw std::invalid_argument("the longest new word is 2 to 8 characters");
  }
}

new_word_counts::~new_word_counts() = default;
new_word_counts::new_word_counts(new_word_counts&&) noexcept = default;
new_word_counts& new_word_counts::operator=(new_word_counts&&) noexcept = default;

std::size_t new_word_counts::strings() const { return total_->size(); }
std::uint64_t new_word_counts::pruned_below() const { return pruned_below_; }

void new_word_counts::start_file() {
  file_->clear();
  run_.clear();
  gap_pending_ = false;
}

void new_word_counts::end_strings(char32_t right) {
  const std::size_t j = run_.size() - 1;
  char32_t chars[kMaxLength];
  std::size_t total = 0;
  for (std::size_t i = j + 1; i-- > 0;) {
    const run_token& t = run_[i];
    if (t.length > max_length_ || total + t.length > max_length_) break;
    // The string of tokens i..j: token i's characters go before those gathered so far.
    std::memmove(chars + t.length, chars, total * sizeof(char32_t));
    std::memcpy(chars, t.chars, t.length * sizeof(char32_t));
    total += t.length;
    // One character of a guessed word is no token: it is not counted as one (c(x) of a part
    // counts x as the cut gave it), only within strings of more.
    if (i == j && t.guessed) continue;
    std::uint16_t split = 0;
    for (std::size_t k = i, at = 0; k < j; ++k) {
      at += run_[k].length;
      if (!run_[k + 1].joined) split |= static_cast<std::uint16_t>(1u << at);
    }
    new_word_entry& e = file_->add(new_word_key::of({chars, total}));
    ++e.count;
    if (i > 0) {
      const unsigned bit = new_word_entry::neighbour_bit(run_[i - 1].last);
      e.left[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    } else {
      ++e.left_edges;
    }
    if (right != 0) {
      const unsigned bit = new_word_entry::neighbour_bit(right);
      e.right[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    } else {
      ++e.right_edges;
    }
    e.cut(split);
  }
  if (file_->size() > max_grams_) pruned_below_ = std::max(pruned_below_, file_->prune(max_grams_));
}

void new_word_counts::end_run() {
  if (!run_.empty()) end_strings(0);
  run_.clear();
}

void new_word_counts::take(const corpus_cut& piece) {
  const std::string_view text = piece.text();
  bool first = true;
  const auto push = [&](const run_token& t) {
    if (!run_.empty()) end_strings(t.first);
    if (run_.size() == max_length_ + 1) run_.erase(run_.begin());
    run_.push_back(t);
  };
  for (const corpus_cut::token& token : piece.tokens()) {
    if (token.after_gap || (first && gap_pending_)) end_run();
    first = false;
    if (token.guessed) {
      // The HMM's word is read a character at a time, so that strings may begin and end
      // inside it: the word it missed by a character is counted where it stands.
      const std::string_view word = text.substr(token.begin, token.size);
      for (std::size_t k = 0; k < word.size(); k += 3) {
        run_token c;
        c.chars[0] = c.first = c.last = han_at(word.data() + k);
        c.length = 1;
        c.guessed = true;
        c.joined = k > 0;
        push(c);
      }
      continue;
    }
    run_token t;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data() + token.begin);
    for (std::int32_t i = 0, n = static_cast<std::int32_t>(token.size); i < n;) {
      UChar32 c;
      U8_NEXT(bytes, i, n, c);
      if (c <= 0) c = 0xFFFD;  // corpus tokens are well-formed; a stray byte is one character
      if (t.length < kMaxLength) t.chars[t.length] = static_cast<char32_t>(c);
      if (t.length == 0) t.first = static_cast<char32_t>(c);
      t.last = static_cast<char32_t>(c);
      ++t.length;
    }
    push(t);
  }
  gap_pending_ = piece.gap_at_end();
  if (gap_pending_) end_run();
}

void new_word_counts::end_file(bool keep) {
  if (keep) {
    end_run();
    if (total_->size() == 0) {
      std::swap(total_, file_);
    } else {
      total_->merge_from(*file_);
      if (total_->size() > max_grams_) {
        pruned_below_ = std::max(pruned_below_, total_->prune(max_grams_));
      }
    }
  }
  file_->clear();
  run_.clear();
  gap_pending_ = false;
}

void new_word_counts::add_text(corpus_cut& cut, const cut_choice& choice, std::string_view text) {
  text = without_byte_order_mark(text);
  cut_as(cut, choice.of(text_start(text)));
  start_file();
  try {
    cut.add_words(text);
    take(cut);
  } catch (...) {
    end_file(false);
    throw;
  }
  end_file(true);
}

void new_word_counts::merge(const new_word_counts& other) {
  if (other.max_length_ != max_length_) {
    throw std::invalid_argument("new-word counts of different longest words do not merge");
  }
  total_->merge_from(*other.total_);
  pruned_below_ = std::max(pruned_below_, other.pruned_below_);
  if (total_->size() > max_grams_) {
    pruned_below_ = std::max(pruned_below_, total_->prune(max_grams_));
  }
}

namespace {

constexpr char kMagic[8] = {'c', 'i', 'p', 'n', 'e', 'w', 'w', '2'};

}  // namespace

std::string new_word_counts::serialize() const {
  const auto entries = total_->entries();
  std::string out(
      sizeof kMagic + 3 * sizeof(std::uint64_t) + entries.size() * sizeof(new_word_entry), '\0');
  char* p = out.data();
  std::memcpy(p, kMagic, sizeof kMagic);
  p += sizeof kMagic;
  const std::uint64_t head[3] = {max_length_, pruned_below_, entries.size()};
  std::memcpy(p, head, sizeof head);
  p += sizeof head;
  if (!entries.empty()) std::memcpy(p, entries.data(), entries.size() * sizeof(new_word_entry));
  return out;
}

namespace {

// sound: whether `e`, read from bytes, is an entry counting could have made for strings of at
// most max_length code points: its key packs 1..max_length code points and nothing after them,
// and it was cut, and met a run's edge, no more often than seen, only inside the string. The
// ranking indexes the string's characters by its boundaries, so a changed byte there would
// read past them.
bool sound(const new_word_entry& e, unsigned max_length) {
  char32_t chars[new_word_counts::kMaxLength + 1];
  const std::size_t n = e.key.chars(chars);
  if (n == 0 || n > max_length || !(new_word_key::of(std::span(chars, n)) == e.key)) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (chars[i] > 0x10FFFF || U_IS_SURROGATE(chars[i])) return false;
  }
  if (e.count == 0 || e.left_edges > e.count || e.right_edges > e.count) return false;
  for (std::size_t k = 1; k < 8; ++k) {
    if (e.boundaries[k - 1] > (k < n ? e.count : 0)) return false;
  }
  return true;
}

}  // namespace

new_word_counts new_word_counts::deserialize(std::string_view bytes) {
  std::uint64_t head[3];
  if (bytes.size() < sizeof kMagic + sizeof head ||
      std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    throw std::invalid_argument("not new-word counts of this version");
  }
  std::memcpy(head, bytes.data() + sizeof kMagic, sizeof head);
  const std::size_t body = bytes.size() - sizeof kMagic - sizeof head;
  if (head[0] < 2 || head[0] > kMaxLength || body % sizeof(new_word_entry) != 0 ||
      body / sizeof(new_word_entry) != head[2]) {
    throw std::invalid_argument("not new-word counts of this version");
  }
  new_word_counts counts(static_cast<unsigned>(head[0]));
  counts.pruned_below_ = head[1];
  std::vector<new_word_entry>& entries = counts.total_->entries_for_loading();
  entries.resize(head[2]);
  if (body != 0) std::memcpy(entries.data(), bytes.data() + sizeof kMagic + sizeof head, body);
  for (const new_word_entry& e : entries) {
    if (!sound(e, counts.max_length_)) throw std::invalid_argument("damaged new-word counts");
  }
  counts.total_->rebuild_index();
  for (const new_word_entry& e : entries) {
    if (counts.total_->find(e.key) != &e) throw std::invalid_argument("damaged new-word counts");
  }
  return counts;
}

namespace {

bool holds_han(std::span<const char32_t> chars) {
  for (const char32_t c : chars) {
    UErrorCode status = U_ZERO_ERROR;
    if (uscript_getScript(static_cast<UChar32>(c), &status) == USCRIPT_HAN) return true;
  }
  return false;
}

// The margin below which the HMM's reading lowers a score no further: the string is then as
// good as never one word to it, and the figures past that are its tables' stand-ins for zero.
constexpr double kLeastLikelyMargin = -8;

// The share of a piece's count that a string one piece longer must hold for a string inside it
// to be taken for its fragment.
constexpr double kAddedShare = 0.05;

void append_utf8(std::string& out, std::span<const char32_t> chars) {
  for (const char32_t c : chars) {
    char buffer[4];
    std::int32_t n = 0;
    U8_APPEND_UNSAFE(buffer, n, static_cast<UChar32>(c));  // code points of decoded tokens
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

// token_ends: where the first token of the cut `split` of n code points ends and where its last
// begins (n and 0 for one token).
std::pair<std::size_t, std::size_t> token_ends(std::uint16_t split, std::size_t n) {
  if (split == 0) return {n, 0};
  return {static_cast<std::size_t>(std::countr_zero(split)),
          15u - static_cast<std::size_t>(std::countl_zero(split))};
}

// variety: ln(1 + the characters seen on a side), estimated from its 128 bits by linear
// counting, with each edge a character of its own.
double variety(const std::uint64_t (&bits)[2], std::uint64_t edges) {
  const int set = std::popcount(bits[0]) + std::popcount(bits[1]);
  const double zeros = std::max(128.0 - set, 0.5);
  const double seen = 128.0 * std::log(128.0 / zeros);
  return std::log1p(seen + static_cast<double>(edges));
}

}  // namespace

new_word_judge dictionary_judge(const cut_choice& choice, const word_set* stop_words) {
  const model* dictionary = &choice.dictionary();
  const script_converter* converter = choice.rules_converter();
  const auto held_by = [dictionary](std::string_view word, const user_words* words) {
    if (words) {
      if (const std::optional<std::uint64_t> f = words->frequency(word)) return *f > 0;
    }
    return dictionary->holds(word);
  };
  new_word_judge judge;
  judge.held = [held_by, converter, user = choice.user(),
                converted_user = choice.converted_user()](std::string_view word) {
    if (held_by(word, user)) return true;
    return converter && held_by(converter->convert_word(word), converted_user);
  };
  judge.one_word = [dictionary, converter](std::string_view word) {
    std::string converted;
    if (converter) word = converted = converter->convert_word(word);
    // Two Han characters or more: the HMM judges nothing else.
    return word.size() >= 6 && han_only(word) ? one_word_margin(*dictionary, word) : 0.0;
  };
  if (stop_words && !stop_words->empty()) {
    judge.stop = [stop_words, converter](std::string_view token) {
      if (stop_words->contains(std::string(token))) return true;
      return converter && stop_words->contains(converter->convert_word(token));
    };
  }
  return judge;
}

std::vector<new_word> rank_new_words(const new_word_counts& counts, const new_word_judge& judge,
                                     const new_word_options& options) {
  const new_word_table& table = counts.total();
  std::vector<new_word> rows;
  char32_t chars[new_word_counts::kMaxLength + 1];
  const auto count_of = [&](std::span<const char32_t> part) -> double {
    const new_word_entry* e = table.find(new_word_key::of(part));
    return e ? static_cast<double>(e->count) : 0.0;
  };
  // The most a string one piece longer was seen, for each string that is the rest of it: a
  // string seen nearly always inside one longer one is a fragment of it. The piece is the first
  // or last token of the longer one's usual cut; or, where the longer one is no dictionary word
  // and its cut puts no boundary after its first (before its last) character, that character:
  // the HMM's guesses are read a character at a time, and a guessed name's last characters
  // are seen wherever the name is. A piece seen everywhere (的, 了) tells nothing of what it is
  // added to: the longer string must hold at least kAddedShare of the piece's count.
  std::unordered_map<std::uint32_t, std::uint64_t> inside;
  const auto entries = table.entries();
  std::string word;
  for (const new_word_entry& e : entries) {
    if (e.count < options.min_count) continue;
    const std::uint16_t split = e.usual_split();
    const std::size_t n = e.key.chars(chars);
    std::pair<std::size_t, std::size_t> rests[4];  // [from, to) of each rest
    std::size_t count = 0;
    if (split != 0) {
      const auto [first, last] = token_ends(split, n);
      rests[count++] = {first, n};
      rests[count++] = {0, last};
    }
    const bool head_joined = n >= 3 && !(split >> 1 & 1);
    const bool tail_joined = n >= 3 && !(split >> (n - 1) & 1);
    if (head_joined || tail_joined) {
      word.clear();
      append_utf8(word, std::span<const char32_t>(chars, n));
      if (!judge.held || !judge.held(word)) {
        if (head_joined) rests[count++] = {1, n};
        if (tail_joined) rests[count++] = {0, n - 1};
      }
    }
    for (const auto& [from, to] : std::span(rests, count)) {
      const std::span<const char32_t> added = from == 0
                                                  ? std::span<const char32_t>(chars + to, n - to)
                                                  : std::span<const char32_t>(chars, from);
      if (static_cast<double>(e.count) < kAddedShare * count_of(added)) continue;
      const new_word_entry* part =
          table.find(new_word_key::of(std::span<const char32_t>(chars + from, to - from)));
      if (!part) continue;
      const auto index = static_cast<std::uint32_t>(part - entries.data());
      std::uint64_t& most = inside[index];
      most = std::max(most, e.count);
    }
  }
  for (const new_word_entry& e : entries) {
    if (e.count < options.min_count) continue;
    if (const auto it = inside.find(static_cast<std::uint32_t>(&e - entries.data()));
        it != inside.end() && it->second * 10 >= e.count * 9) {
      continue;
    }
    const std::size_t n = e.key.chars(chars);
    const std::span<const char32_t> all(chars, n);
    if (n < 2 || !holds_han(all)) continue;
    const std::uint16_t split = e.usual_split();
    new_word row;
    append_utf8(row.word, all);
    if (judge.held && judge.held(row.word)) continue;
    if (judge.stop) {
      const auto [first, last] = token_ends(split, n);
      std::string head, tail;
      append_utf8(head, all.first(first));
      append_utf8(tail, all.subspan(last));
      if (judge.stop(head) || judge.stop(tail)) continue;
    }
    const double c = static_cast<double>(e.count);
    double at_boundaries = 1, anywhere = 1;
    for (std::size_t k = 1; k < n; ++k) {
      const bool boundary = split >> k & 1;
      const double larger = std::max(count_of(all.first(k)), count_of(all.subspan(k)));
      const double held = c / (boundary ? std::max(larger, c) : larger + c);
      if (boundary) at_boundaries = std::min(at_boundaries, held);
      anywhere = std::min(anywhere, held);
    }
    row.count = e.count;
    row.cohesion = std::pow(at_boundaries, 0.7) * std::pow(anywhere, 0.3);
    row.left_variety = variety(e.left, e.left_edges);
    row.right_variety = variety(e.right, e.right_edges);
    if (judge.one_word) {
      row.likeness = std::exp(std::max(judge.one_word(row.word), kLeastLikelyMargin));
    }
    row.score =
        std::pow(row.cohesion, 1.3) * std::min(row.left_variety, row.right_variety) * row.likeness;
    rows.push_back(std::move(row));
  }
  const auto ahead = [](const new_word& a, const new_word& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.count != b.count) return a.count > b.count;
    return a.word < b.word;
  };
  if (options.top != 0 && rows.size() > options.top) {
    std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(options.top),
                      rows.end(), ahead);
    rows.resize(options.top);
  } else {
    std::sort(rows.begin(), rows.end(), ahead);
  }
  return rows;
}

}  // namespace cipin
