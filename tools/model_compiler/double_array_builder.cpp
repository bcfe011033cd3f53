#include "tools/model_compiler/double_array_builder.h"

#include <algorithm>
#include <cassert>

namespace cipin {
namespace {

namespace fmt = model_format;

class builder {
 public:
  builder(const std::vector<trie_key>& keys, std::uint32_t symbol_count)
      : keys_(keys), symbol_count_(symbol_count) {}

  std::vector<trie_unit> run() {
    grow(1);
    used_[0] = true;
    units_[0] = trie_unit{0, fmt::kNoParent, fmt::kNotAWord, 0};
    if (!keys_.empty()) place(0, 0, keys_.size(), 0);
    std::size_t needed = units_.size();
    for (std::size_t s = 0; s < units_.size(); ++s) {
      if (used_[s]) {
        needed = std::max<std::size_t>(
            needed, static_cast<std::size_t>(units_[s].base) + symbol_count_ + 1);
      }
    }
    grow(needed + 1);  // the last unit stays free: the dead node
    return std::move(units_);
  }

 private:
  void grow(std::size_t size) {
    if (size <= units_.size()) return;
    units_.resize(size, trie_unit{0, fmt::kNoParent, fmt::kNotAWord, 0});
    used_.resize(size, false);
  }

  bool is_free(std::size_t slot) {
    grow(slot + 1);
    return !used_[slot];
  }

  // Places the children of `node`, whose keys are keys_[lo, hi) sharing their first `depth`
  // symbols, then recurses into each child.
  void place(std::uint32_t node, std::size_t lo, std::size_t hi, std::size_t depth) {
    if (keys_[lo].symbols.size() == depth) {
      units_[node].weight = keys_[lo].weight;
      units_[node].tag = keys_[lo].tag;
      ++lo;
    }
    if (lo == hi) return;

    struct group {
      std::uint32_t symbol;
      std::size_t lo, hi;
    };
    std::vector<group> children;
    for (std::size_t k = lo; k < hi;) {
      std::uint32_t s = keys_[k].symbols[depth];
      std::size_t end = k + 1;
      while (end < hi && keys_[end].symbols[depth] == s) ++end;
      children.push_back({s, k, end});
      k = end;
    }

    std::int64_t base = find_base(children.front().symbol, children);
    units_[node].base = base;
    for (const group& g : children) {
      std::size_t slot = static_cast<std::size_t>(base + g.symbol);
      used_[slot] = true;
      units_[slot].check = node;
    }
    while (first_free_ < used_.size() && used_[first_free_]) ++first_free_;
    for (const group& g : children) {
      place(static_cast<std::uint32_t>(base + g.symbol), g.lo, g.hi, depth + 1);
    }
  }

  template <class Groups>
  std::int64_t find_base(std::uint32_t first_symbol, const Groups& children) {
    for (std::size_t slot = std::max<std::size_t>(first_free_, first_symbol);; ++slot) {
      if (!is_free(slot)) continue;
      std::int64_t base = static_cast<std::int64_t>(slot) - first_symbol;
      bool fits = std::all_of(children.begin() + 1, children.end(), [&](const auto& g) {
        return is_free(static_cast<std::size_t>(base + g.symbol));
      });
      if (fits) return base;
    }
  }

  const std::vector<trie_key>& keys_;
  std::uint32_t symbol_count_;
  std::vector<trie_unit> units_;
  std::vector<bool> used_;
  std::size_t first_free_ = 1;
};

}  // namespace

std::vector<trie_unit> build_double_array(const std::vector<trie_key>& keys,
                                          std::uint32_t symbol_count) {
  assert(std::is_sorted(keys.begin(), keys.end(), [](const trie_key& a, const trie_key& b) {
    return a.symbols < b.symbols;
  }));
  return builder(keys, symbol_count).run();
}

}  // namespace cipin
