#include "tools/model_compiler/double_array_builder.h"

#include <algorithm>

namespace cipin {
namespace {

namespace fmt = model_format;

constexpr std::uint32_t kNone = 0xFFFFFFFF;
// A unit's standing: free and listed, with the placements that tried it and failed, or one of:
constexpr std::uint8_t kPassedOver = 0xFE;  // free, but no longer listed
constexpr std::uint8_t kUsed = 0xFF;

constexpr fmt::unit kFreeUnit = fmt::make_unit(0, fmt::kNoParent, 0);

class builder {
 public:
  builder(const trie_keys& keys, std::uint32_t symbol_count, std::uint8_t tries)
      : keys_(keys), symbol_count_(symbol_count), tries_(tries) {}

  double_array run() {
    // Room is reserved for the most a trie of these keys can take, so growing never moves the
    // arrays; pages are touched only as units are reached.
    const std::size_t most = std::min<std::size_t>(
        2 * keys_.symbols.size() + 2 * symbol_count_ + 1024, std::size_t{fmt::kMaxUnits} + 1);
    out_.units.reserve(most);
    out_.tags.reserve(most);
    standing_.reserve(most);
    next_.reserve(most);
    grow(std::min(most, keys_.symbols.size() + symbol_count_ + 1024));
    take(0);
    out_.units[0] = kFreeUnit;
    if (keys_.size() != 0 && !place(0, 0, keys_.size(), 0)) return {};
    std::size_t needed = 1;
    for (std::size_t s = 0; s < out_.units.size(); ++s) {
      if (standing_[s] == kUsed) {
        needed = std::max<std::size_t>(
            needed, std::max<std::size_t>(s + 1, fmt::base_of(out_.units[s]) + symbol_count_ + 1));
      }
    }
    // The last unit stays free: the dead node.
    if (needed + 1 > fmt::kMaxUnits) return {};
    out_.units.resize(needed + 1, kFreeUnit);
    out_.tags.resize(needed + 1, 0);
    return std::move(out_);
  }

 private:
  // Appends free units up to `size`, listed in order at the end of the free list; false when
  // that is past what a model holds.
  bool grow(std::size_t size) {
    const std::size_t old = out_.units.size();
    if (size <= old) return true;
    if (size > fmt::kMaxUnits) return false;
    out_.units.resize(size, kFreeUnit);
    out_.tags.resize(size, 0);
    standing_.resize(size, 0);
    next_.resize(size, kNone);
    for (std::size_t s = old; s < size; ++s) {
      (tail_ == kNone ? head_ : next_[tail_]) = static_cast<std::uint32_t>(s);
      tail_ = static_cast<std::uint32_t>(s);
    }
    return true;
  }

  // Marks `slot` used, growing the array to hold it; the free list drops it when next walked.
  bool take(std::size_t slot) {
    if (slot >= out_.units.size() &&
        !grow(std::max(slot + 1, out_.units.size() + out_.units.size() / 8))) {
      if (!grow(slot + 1)) return false;
    }
    standing_[slot] = kUsed;
    return true;
  }

  bool is_free(std::size_t slot) const {
    return slot >= standing_.size() || standing_[slot] != kUsed;
  }

  // Places the children of `node`, whose keys are keys_[lo, hi) sharing their first `depth`
  // symbols, then recurses into each child; false when the trie outgrows a model.
  bool place(std::uint32_t node, std::size_t lo, std::size_t hi, std::size_t depth) {
    std::uint32_t weight = 0;
    if (keys_.at(lo).size() == depth) {
      weight = keys_.weight_index[lo];
      out_.tags[node] = keys_.tag[lo];
      ++lo;
    }
    struct group {
      std::uint32_t symbol;
      std::size_t lo, hi;
    };
    std::vector<group> children;
    for (std::size_t k = lo; k < hi;) {
      const std::uint32_t s = keys_.at(k)[depth];
      std::size_t end = k + 1;
      while (end < hi && keys_.at(end)[depth] == s) ++end;
      children.push_back({s, k, end});
      k = end;
    }
    const std::uint32_t check = fmt::check_of(out_.units[node]);
    if (children.empty()) {
      out_.units[node] = fmt::make_unit(0, check, weight);
      return true;
    }
    const std::uint32_t base = find_base(children);
    if (std::size_t{base} + symbol_count_ >= fmt::kMaxUnits) return false;
    out_.units[node] = fmt::make_unit(base, check, weight);
    for (const group& g : children) {
      const std::size_t slot = std::size_t{base} + g.symbol;
      if (!take(slot)) return false;
      out_.units[slot] = fmt::make_unit(0, node, 0);
    }
    for (const group& g : children) {
      if (!place(base + g.symbol, g.lo, g.hi, depth + 1)) return false;
    }
    return true;
  }

  // The first base, by the free list, at which every child's place is free. The first child
  // goes on a listed unit; the others may land on any free one, past the end included. Units
  // found used, and units tried too often, are dropped from the list on the way.
  template <class Groups>
  std::uint32_t find_base(const Groups& children) {
    const std::uint32_t first = children.front().symbol;
    std::uint32_t before = kNone;
    for (std::uint32_t slot = head_; slot != kNone;) {
      const std::uint32_t next = next_[slot];
      bool drop = standing_[slot] == kUsed;
      if (!drop && slot >= first) {
        const std::uint32_t base = slot - first;
        const bool fits = std::all_of(children.begin() + 1, children.end(), [&](const auto& g) {
          return is_free(std::size_t{base} + g.symbol);
        });
        if (fits) return base;
        if (++standing_[slot] >= tries_) {
          standing_[slot] = kPassedOver;
          drop = true;
        }
      }
      if (drop) {
        (before == kNone ? head_ : next_[before]) = next;
        if (next == kNone) tail_ = before;
      } else {
        before = slot;
      }
      slot = next;
    }
    // Every listed unit was tried: past the end, where all is free.
    return static_cast<std::uint32_t>(std::max<std::size_t>(out_.units.size(), first) - first);
  }

  const trie_keys& keys_;
  std::uint32_t symbol_count_;
  std::uint8_t tries_;
  double_array out_;
  big_vector<std::uint8_t> standing_;
  big_vector<std::uint32_t> next_;
  std::uint32_t head_ = kNone, tail_ = kNone;
};

}  // namespace

double_array build_double_array(const trie_keys& keys, std::uint32_t symbol_count,
                                std::uint8_t tries) {
  return builder(keys, symbol_count, std::clamp<std::uint8_t>(tries, 1, 0xFD)).run();
}

}  // namespace cipin
