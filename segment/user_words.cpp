#include "segment/user_words.h"

#include <unicode/utf8.h>

#include <cmath>
#include <new>
#include <stdexcept>

#include "segment/char_class.h"

namespace cipin {
namespace {

constexpr double kNoWord = -std::numeric_limits<double>::infinity();
constexpr std::size_t kNotGathering = static_cast<std::size_t>(-1);

// The characters the reference cuts a text into blocks by: Han, ASCII letters and digits, and
// + # & . _ % -. The pieces a suggested frequency multiplies are its.
bool reference_block_char(UChar32 c) {
  return is_han(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '+' || c == '#' || c == '&' || c == '.' || c == '_' || c == '%' || c == '-';
}

bool ascii_alnum(UChar32 c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

user_words::user_words(const model& m)
    : model_(&m),
      first_(static_cast<node_id*>(std::calloc(0x10000, sizeof(node_id)))),
      starts_(static_cast<std::uint64_t*>(
          std::calloc((std::size_t{1} << kStartBits) / 64, sizeof(std::uint64_t)))) {
  if (!first_ || !starts_) throw std::bad_alloc();
  model_total_ = m.total();
  const std::span<const std::uint64_t> frequencies = m.frequency_table();
  model_log_frequencies_.resize(frequencies.size(), kNoWord);
  model_frequencies_.resize(frequencies.size(), 0);
  for (std::size_t i = 1; i < frequencies.size(); ++i) {
    const std::uint64_t f = frequencies[i];
    model_frequencies_[i] = f;
    model_log_frequencies_[i] = std::log(static_cast<double>(f));
  }
  total_ = model_total_;
  log_total_ = std::log(static_cast<double>(total_));
}

user_words::node_id user_words::find(std::string_view word) const {
  node_id n = kRoot;
  for (std::int32_t i = 0, len = static_cast<std::int32_t>(word.size()); i < len && n != kNoNode;) {
    UChar32 c;
    U8_NEXT(word.data(), i, len, c);
    n = child(n, c);
  }
  return n;
}

std::optional<std::uint64_t> user_words::model_frequency(std::string_view word) const {
  const model& m = *model_;
  model::node_id n = model::kRoot;
  for (std::int32_t i = 0, len = static_cast<std::int32_t>(word.size()); i < len;) {
    UChar32 c;
    U8_NEXT(word.data(), i, len, c);
    const std::uint16_t s = m.symbol(c);
    if (s == 0) return std::nullopt;
    n = m.child(n, s);
    if (n == model::kNoNode) return std::nullopt;
  }
  return model_frequencies_[m.weight_index(n)];
}

std::optional<std::uint64_t> user_words::frequency(std::string_view word) const {
  const node_id n = find(word);
  if (n != kNoNode && (n & kEntryBit)) return nodes_[n & ~kEntryBit].frequency;
  if (const std::optional<std::uint64_t> f = model_frequency(word)) return f;
  if (n != kNoNode) return 0;  // a prefix of a user word
  return std::nullopt;
}

std::string_view user_words::tag(std::string_view word) const {
  const auto it = tags_.find(std::string(word));
  return it == tags_.end() ? std::string_view() : std::string_view(it->second);
}

std::uint64_t user_words::suggested_frequency(std::string_view word) const {
  // The word's characters, and where each begins in it (offsets[k]; offsets.back() is its size).
  std::vector<UChar32> chars;
  std::vector<std::size_t> offsets{0};
  for (std::int32_t i = 0, n = static_cast<std::int32_t>(word.size()); i < n;) {
    UChar32 c;
    U8_NEXT(word.data(), i, n, c);
    chars.push_back(c);
    offsets.push_back(static_cast<std::size_t>(i));
  }
  const auto text_of = [&](std::size_t from, std::size_t to) {
    return word.substr(offsets[from], offsets[to] - offsets[from]);
  };
  // The pieces of the word cut without the HMM, as the reference cuts them: blocks by its
  // characters, the route of greatest weight through each, one-character steps of ASCII
  // letters and digits gathered; every other character a piece of its own.
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0; at < chars.size();) {
    if (!reference_block_char(chars[at])) {
      pieces.push_back(text_of(at, at + 1));
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < chars.size() && reference_block_char(chars[end])) ++end;
    // The route from each character to the block's end: the words that start there (the
    // character alone, weighing a frequency of 1, when none does), the later one winning a tie.
    const std::size_t n = end - at;
    std::vector<double> best(n + 1, 0.0);
    std::vector<std::size_t> step(n, 1);
    struct word_end {
      std::size_t last;  // the word's last character
      std::uint64_t frequency;
    };
    std::vector<word_end> ends;
    for (std::size_t i = n; i-- > 0;) {
      ends.clear();
      // Both tries walked from character i on, one step a character; a fragment goes on while
      // either knows it, with frequency() of each fragment.
      const model& m = *model_;
      model::node_id model_node = model::kRoot;
      node_id user_node = kRoot;
      for (std::size_t j = i; j < n; ++j) {
        const UChar32 c = chars[at + j];
        if (model_node != model::kNoNode) {
          const std::uint16_t symbol = m.symbol(c);
          model_node = symbol == 0 ? model::kNoNode : m.child(model_node, symbol);
        }
        if (user_node != kNoNode) user_node = child(user_node, c);
        std::uint64_t f;
        if (user_node != kNoNode && (user_node & kEntryBit)) {
          f = nodes_[user_node & ~kEntryBit].frequency;
        } else if (model_node != model::kNoNode) {
          f = model_frequencies_[m.weight_index(model_node)];
        } else if (user_node != kNoNode) {
          f = 0;  // a prefix of a user word
        } else {
          break;
        }
        if (f > 0) ends.push_back({j, f});
      }
      if (ends.empty()) ends.push_back({i, 1});
      best[i] = kNoWord;
      for (const word_end& e : ends) {
        const double candidate =
            std::log(static_cast<double>(e.frequency)) - log_total_ + best[e.last + 1];
        if (candidate >= best[i]) {
          best[i] = candidate;
          step[i] = e.last + 1 - i;
        }
      }
    }
    std::size_t gathered =
        kNotGathering;  // first of the one-character steps of ASCII letters and digits
    for (std::size_t i = 0; i < n; i += step[i]) {
      if (step[i] == 1 && ascii_alnum(chars[at + i])) {
        if (gathered == kNotGathering) gathered = at + i;
        continue;
      }
      if (gathered != kNotGathering) pieces.push_back(text_of(gathered, at + i));
      gathered = kNotGathering;
      pieces.push_back(text_of(at + i, at + i + step[i]));
    }
    if (gathered != kNotGathering) pieces.push_back(text_of(gathered, end));
    at = end;
  }
  const double total = static_cast<double>(total_);
  double p = 1;
  for (std::string_view piece : pieces) {
    p *= static_cast<double>(frequency(piece).value_or(1)) / total;
  }
  const std::optional<std::uint64_t> own = frequency(word);
  const auto suggested = static_cast<std::uint64_t>(p * total) + 1;
  return std::max(suggested, own.value_or(1));
}

user_words::node_id user_words::child_or_add(node_id n, std::int32_t c) {
  if (const node_id found = child(n, c); found != kNoNode) return found;
  const auto made = static_cast<node_id>(nodes_.size());
  nodes_.emplace_back();
  if (n == kRoot && c >= 0 && c < 0x10000) {
    first_.get()[static_cast<std::size_t>(c)] = made;
    return made;
  }
  edges_.add(key(n & ~kEntryBit, c), made);
  return made;
}

void user_words::mark_entry(node_id n, std::int32_t c) {
  if (n == kRoot && c >= 0 && c < 0x10000) {
    first_.get()[static_cast<std::size_t>(c)] |= kEntryBit;
    return;
  }
  edges_.value_of(key(n & ~kEntryBit, c)) |= kEntryBit;
}

std::uint64_t user_words::add(std::string_view word, std::optional<std::uint64_t> frequency,
                              std::string_view tag) {
  if (word.empty()) throw std::invalid_argument("a user word may not be empty");
  const std::uint64_t f = frequency ? *frequency : suggested_frequency(word);
  if (f > (std::uint64_t{1} << 63) - total_) throw std::overflow_error("the total passes 2^63");
  node_id n = kRoot;
  std::uint32_t length = 0;
  bool alnum = true;
  std::uint64_t start = kStartSeed;
  node_id parent = kRoot;
  UChar32 last = -1;
  for (std::int32_t i = 0, len = static_cast<std::int32_t>(word.size()); i < len;) {
    UChar32 c;
    U8_NEXT(word.data(), i, len, c);
    parent = n;
    last = c;
    alnum = alnum && ascii_alnum(c);
    if (++length <= kStartPrefix) start = start_hash(start, c);
    n = child_or_add(n, c);
  }
  if (length >= 2) {
    const std::size_t bit = start_bit(start, std::min(length, kStartPrefix));
    starts_.get()[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  if (!(n & kEntryBit)) {
    ++entries_;
    mark_entry(parent, last);
  }
  node& entry = nodes_[n & ~kEntryBit];
  entry.frequency = f;
  entry.log_frequency = f > 0 ? std::log(static_cast<double>(f)) : kNoWord;
  total_ += f;
  log_total_ = std::log(static_cast<double>(total_));
  max_length_ = std::max(max_length_, length);
  ascii_alnum_words_ = ascii_alnum_words_ || (alnum && f > 0);
  if (!tag.empty()) tags_[std::string(word)] = std::string(tag);
  if (f == 0) {
    force_split_.emplace(word);
  }
  return f;
}

}  // namespace cipin
