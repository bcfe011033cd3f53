/*
 * Scores a text's words against a reference and keeps the strongest, and offers the dictionary as
 * such a reference. The ranking takes the reference as a function and a total, which have to be
 * counted alike: the constructor sums the dictionary's figures into the total, and a later lookup
 * applies the same rule to a single word or to the members of its group.
 */
#include "analysis/keyness.h"

#include <algorithm>

#include "analysis/association.h"
#include "model/model.h"

namespace cipin {

std::vector<keyness_row> rank_keyness(
    const merged_words& text, const std::function<std::uint64_t(std::string_view)>& reference_count,
    std::uint64_t reference_total, std::uint64_t min_count, std::size_t top) {
  struct scored {
    std::size_t row;  // rows are in order of first occurrence
    std::uint64_t b;
    double g2;
  };
  std::vector<scored> found;
  const double n1 = static_cast<double>(text.total), n2 = static_cast<double>(reference_total);
  for (std::size_t r = 0; r < text.rows.size(); ++r) {
    const std::uint64_t a = text.rows[r].count;
    if (a < min_count || a == 0) continue;
    const std::uint64_t b = reference_count(text.rows[r].word);
    // G² grows with a difference in either direction, hence this test: 5 in 1000 against 20 in
    // 10000 passes, as 0.005 is above 0.002. The negated form also drops NaN, so a reference total
    // of 0, where b / n2 is NaN or infinite, gives no rows.
    if (!(static_cast<double>(a) / n1 > static_cast<double>(b) / n2)) continue;
    found.push_back({r, b, keyness_g2(a, b, text.total, reference_total)});
  }
  const auto before = [](const scored& x, const scored& y) {
    // partial_sort does not keep the order of equals, so the row settles ties and makes the result
    // repeatable.
    return x.g2 != y.g2 ? x.g2 > y.g2 : x.row < y.row;
  };
  const std::size_t keep = top == 0 ? found.size() : std::min(top, found.size());
  std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(keep), found.end(),
                    before);
  std::vector<keyness_row> rows;
  rows.reserve(keep);
  for (std::size_t i = 0; i < keep; ++i) {
    const ranking_entry& e = text.rows[found[i].row];
    rows.push_back({e.word, e.count, found[i].b, found[i].g2,
                    log_ratio(e.count, found[i].b, text.total, reference_total)});
  }
  return rows;
}

dictionary_reference::dictionary_reference(const count_rule& rule, const merge_table& groups,
                                           const word_set& left_out)
    : rule_(rule) {
  groups.for_each_word([&](std::string_view word, std::string_view canonical) {
    // Turned round to lead from the canonical word to its members, since count is asked by the
    // canonical word.
    members_[std::string(canonical)].emplace_back(word);
  });
  // Spelt out only where a word's characters matter: a stop word, or a single character
  // counted only when it is a letter or a number. Else its length and tag decide.
  const bool spell = !left_out.empty() || rule.min_length < 2;
  model::builtin().for_each_word(spell, [&](std::string_view word, std::size_t length,
                                            std::uint64_t frequency, std::string_view tag) {
    if (spell ? !rule.counts(word, tag)
              : length < rule.min_length || (!rule.tags.empty() && !rule.tag_matches(tag))) {
      return;
    }
    if (!left_out.empty()) {
      const std::optional<std::string_view> canonical = groups.canonical(word);
      // Tested by the canonical word, so leaving that word out takes its whole group from the
      // total; a word in no group stands for itself.
      if (left_out.contains(std::string(canonical ? *canonical : word))) return;
    }
    total_ += frequency;
  });
}

std::uint64_t dictionary_reference::figure(std::string_view word) const {
  const model& m = model::builtin();
  const model::node_id node = m.find(word);
  // A node may be just the beginning of longer words, so reaching one is not enough.
  if (node == model::kNoNode || !m.is_word(node)) return 0;
  // A word that the rule kept out of total_ must not have a figure here either.
  return rule_.counts(word, m.word_tag(node)) ? m.frequency(node) : 0;
}

std::uint64_t dictionary_reference::count(std::string_view word) const {
  // The group is looked up first, as its canonical word stands for the sum and not for its own
  // figure alone. Members with figures 30 and 12, and a third the rule does not count, give 42.
  const auto group = members_.find(std::string(word));
  if (group == members_.end()) return figure(word);
  std::uint64_t sum = 0;
  for (const std::string& member : group->second) sum += figure(member);
  return sum;
}

}  // namespace cipin
