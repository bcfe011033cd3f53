#include "count/word_interner.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace cipin {
namespace {

// The first 8 bytes of `s`, zero-padded, read without touching a byte past its end: a shorter
// word is read as two loads that overlap, not by a loop whose end is mispredicted.
std::uint64_t load_head(std::string_view s) {
  const std::size_t n = s.size();
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  if (n >= 8) {
    std::uint64_t head;
    std::memcpy(&head, p, 8);
    return head;
  }
  if (n >= 4) {
    std::uint32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + n - 4, 4);
    return low | std::uint64_t{high} << (8 * (n - 4));
  }
  if (n >= 2) {
    std::uint16_t low, high;
    std::memcpy(&low, p, 2);
    std::memcpy(&high, p + n - 2, 2);
    return low | std::uint64_t{high} << (8 * (n - 2));
  }
  return n == 1 ? p[0] : 0;
}

// The first min(n, 8) of the n bytes at `p`, zero-padded. When 8 bytes from `p` can be read
// (`p` at most `last_load`, 0 when unknown), one load and a mask read them without a branch on n.
[[gnu::always_inline]] inline std::uint64_t load_chunk(const char* p, std::size_t n,
                                                       std::uintptr_t last_load) {
  if (last_load != 0 && reinterpret_cast<std::uintptr_t>(p) <= last_load) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    const std::uint64_t mask = n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
    return chunk & mask;
  }
  return load_head(std::string_view(p, n));
}

}  // namespace

// Words are a few characters long, so a multiply-mix over 8-byte chunks hashes them in a handful
// of instructions. It is inlined where a word is prepared, and find_or_add into intern_all's loop:
// with the loads above, interning the benchmark text's words takes a sixth fewer instructions and
// a fifth fewer mispredicted branches than with calls and a byte loop.
[[gnu::always_inline]] inline std::uint64_t word_interner::hash_bytes(std::string_view s,
                                                                      std::uint64_t head,
                                                                      std::uintptr_t last_load) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = (s.size() * kMul) ^ head;
  h *= kMul;
  for (std::size_t i = 8; i < s.size(); i += 8) {
    h ^= h >> 29;
    h = (h ^ load_chunk(s.data() + i, s.size() - i, last_load)) * kMul;
  }
  h ^= h >> 32;
  return h * kMul;
}

[[gnu::always_inline]] inline word_interner::probe word_interner::prepare(std::string_view word,
                                                                          std::uintptr_t last_load,
                                                                          std::size_t mask) {
  const std::uint64_t head = load_chunk(word.data(), word.size(), last_load);
  return {head, static_cast<std::size_t>(hash_bytes(word, head, last_load) >> 20) & mask};
}

std::size_t word_interner::home_of(const slot& s) const {
  return prepare(word(s.id_plus_one - 1), 0, slots_.size() - 1).start;
}

void word_interner::reserve_for(std::size_t more) {
  while ((size() + more) * 4 > slots_.size() * 3) grow();
}

[[gnu::always_inline]] inline word_interner::id word_interner::find_or_add(std::string_view word,
                                                                           const probe& p,
                                                                           slot* table,
                                                                           std::size_t mask) {
  for (std::size_t i = p.start;; i = (i + 1) & mask) {
    slot& s = table[i];
    if (s.id_plus_one == 0) {
      if (size() >= 0xFFFFFFFEu) throw std::length_error("too many distinct words");
      const auto fresh = static_cast<id>(size());
      bytes_.append(word);
      starts_.push_back(bytes_.size());
      s = {fresh + 1, slot_length(word.size()), p.head};
      return fresh;
    }
    if (s.head == p.head && s.length == slot_length(word.size()) &&
        (word.size() <= 8 || word == this->word(s.id_plus_one - 1))) {
      return s.id_plus_one - 1;
    }
  }
}

void word_interner::intern_all(std::span<const std::string_view> words, std::span<id> ids,
                               std::string_view within) {
  // The last place a word may start and still be read 8 bytes at once.
  const std::uintptr_t last_load =
      within.size() >= 8 ? reinterpret_cast<std::uintptr_t>(within.data() + within.size() - 8) : 0;
  constexpr std::size_t kBatch = 32;
  probe probes[kBatch];
  for (std::size_t first = 0; first < words.size(); first += kBatch) {
    const std::size_t n = std::min(kBatch, words.size() - first);
    reserve_for(n);  // no growth within the batch, so its table and probes stay valid
    slot* const table = slots_.data();
    const std::size_t mask = slots_.size() - 1;
    const std::string_view* batch = words.data() + first;
    for (std::size_t k = 0; k < n; ++k) {
      probes[k] = prepare(batch[k], last_load, mask);
      __builtin_prefetch(table + probes[k].start);
    }
    id* out = ids.data() + first;
    for (std::size_t k = 0; k < n; ++k) out[k] = find_or_add(batch[k], probes[k], table, mask);
  }
}

void word_interner::grow() {
  // The larger table is made beside the old one, so a failure leaves the old one whole. It is
  // filled from the words in id order, which reads them front to back, not from the old slots,
  // which would read them in no order.
  std::vector<slot> grown(slots_.empty() ? 1024 : slots_.size() * 2, slot{0, 0, 0});
  const std::size_t mask = grown.size() - 1;
  for (id w = 0; w < size(); ++w) {
    const std::string_view word = this->word(w);
    const probe p = prepare(word, 0, mask);
    std::size_t i = p.start;
    while (grown[i].id_plus_one != 0) i = (i + 1) & mask;
    grown[i] = {w + 1, static_cast<std::uint32_t>(word.size()), p.head};
  }
  slots_.swap(grown);
}

void word_interner::truncate(std::size_t size) noexcept {
  if (size == 0 && this->size() * 8 >= slots_.size()) {
    // Emptying a full table costs a pass over it, not a hash and a probe for every word; a
    // table that holds few words for its slots (one file's, after a large one) is emptied word
    // by word, so that emptying costs what was in it.
    std::fill(slots_.begin(), slots_.end(), slot{0, 0, 0});
    bytes_.clear();
    starts_.resize(1);
    return;
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t w = size; w < this->size(); ++w) {
    std::size_t i = prepare(word(static_cast<id>(w)), 0, mask).start;
    while (slots_[i].id_plus_one != w + 1) i = (i + 1) & mask;
    erase(i);
  }
  // A failed add may have stored a word's bytes without its start.
  bytes_.resize(starts_[size]);
  starts_.resize(size + 1);
}

// Linear probing has no tombstones: the words after the hole that could have sat in it move back.
void word_interner::erase(std::size_t hole) noexcept {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t j = hole;;) {
    slots_[hole] = slot{0, 0, 0};
    for (;;) {
      j = (j + 1) & mask;
      if (slots_[j].id_plus_one == 0) return;
      // A word whose home lies cyclically in (hole, j] must stay where it is.
      const std::size_t home = home_of(slots_[j]);
      const bool stays = hole <= j ? hole < home && home <= j : hole < home || home <= j;
      if (!stays) break;
    }
    slots_[hole] = slots_[j];
    hole = j;
  }
}

std::vector<word_interner::id> word_interner::intern_from(const word_interner& other) {
  std::vector<std::string_view> words(other.size());
  for (id w = 0; w < words.size(); ++w) words[w] = other.word(w);
  std::vector<id> ids(words.size());
  intern_all(words, ids);
  return ids;
}

}  // namespace cipin
