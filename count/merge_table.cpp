/*
 * Groups of words are kept as one hash map from member to group index, beside a vector of groups
 * that holds each canonical word, its place for reports and the members as added. Groups must be
 * added, and joined spellings put in, before counts are ranked, since the ranking functions only
 * read the table. Both of them walk a count's ids upward, so the first member of a group they meet
 * is the earliest in the text, and the group takes its position from there.
 */
#include "count/merge_table.h"

#include <limits>

namespace cipin {

std::string merge_table::add_group(std::span<const std::string_view> words,
                                   const std::string& place) {
  if (words.empty()) return {};
  const std::size_t index = groups_.size();
  groups_.push_back({std::string(words.front()), place, {}});
  for (const std::string_view word : words) {
    // A word repeated within its own group finds its own index: no error, and it is listed once.
    const auto [it, added] = group_of_.try_emplace(std::string(word), index);
    if (!added && it->second != index) {
      return place + ": " + std::string(word) + " is also in the group of " +
             groups_[it->second].place;
    }
    if (added) groups_.back().words.emplace_back(word);
  }
  return {};
}

std::string merge_table::conflict_by(const script_converter& converter) const {
  std::unordered_map<std::string, std::size_t> group_of_converted;
  // Groups are walked in the order added, so the group already holding a converted form is the
  // earlier one and the error names the later. Members of one group may convert alike.
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    for (const std::string& word : groups_[g].words) {
      std::string converted = converter.convert_word(word);
      const auto [it, added] = group_of_converted.try_emplace(converted, g);
      if (!added && it->second != g) {
        return groups_[g].place + ": " + word + " is also in the group of " +
               groups_[it->second].place + " (both are " + converted + " converted)";
      }
    }
  }
  return {};
}

// The new spelling enters only the map, so conflict_by does not examine it. A `member` in no group
// makes at() throw std::out_of_range.
void merge_table::join(std::string_view member, std::string_view word) {
  const std::size_t group = group_of_.at(std::string(member));
  group_of_.try_emplace(std::string(word), group);
}

std::optional<std::string_view> merge_table::canonical(std::string_view word) const {
  const auto it = group_of_.find(std::string(word));
  if (it == group_of_.end()) return std::nullopt;
  // The view points into the group's own string, so adding another group may invalidate it.
  return groups_[it->second].canonical;
}

ranking rank_merged(const word_counts& counts, std::size_t top, const merge_table& table,
                    const word_set& left_out) {
  if (table.empty()) return counts.rank(top, left_out);
  const std::span<const std::uint64_t> by_id = counts.counts();
  const word_interner& words = counts.interned();
  // A group's count goes to its earliest member present, which stands for it in the ranking;
  // its other members are passed over.
  constexpr word_interner::id kInNoGroup = std::numeric_limits<word_interner::id>::max();
  std::vector<std::uint64_t> merged(by_id.begin(), by_id.end());
  std::vector<word_interner::id> stands_for(by_id.size(),
                                            kInNoGroup);             // a member's earliest member
  std::unordered_map<std::string_view, word_interner::id> earliest;  // by canonical word
  // With counts 3, 5, 2 and ids 0 and 2 in one group, merged becomes 5, 5, 0 and stands_for
  // becomes 0, kInNoGroup, 0.
  for (word_interner::id w = 0; w < by_id.size(); ++w) {
    const std::optional<std::string_view> canonical = table.canonical(words.word(w));
    if (!canonical) continue;
    const auto [it, first] = earliest.try_emplace(*canonical, w);
    stands_for[w] = it->second;
    if (!first) {
      merged[it->second] += merged[w];
      merged[w] = 0;
    }
  }
  const auto name_of = [&](word_interner::id w) -> std::string_view {
    if (stands_for[w] == kInNoGroup) return words.word(w);
    return *table.canonical(words.word(w));
  };
  ranking result = rank_words(merged, words, top, [&](word_interner::id w) {
    // An alias's count has already moved to the earliest member, so it must not rank by itself.
    if (stands_for[w] != kInNoGroup && stands_for[w] != w) return true;
    return !left_out.empty() && left_out.contains(std::string(name_of(w)));
  });
  // Entries still carry the earliest member's spelling; the canonical word may never occur in the
  // text.
  for (ranking_entry& entry : result) {
    if (const std::optional<std::string_view> canonical = table.canonical(entry.word)) {
      entry.word = *canonical;
    }
  }
  return result;
}

merged_words merge_words(const word_counts& counts, const merge_table& table,
                         const word_set& left_out) {
  const std::span<const std::uint64_t> by_id = counts.counts();
  const word_interner& words = counts.interned();
  merged_words merged;
  merged.row.assign(by_id.size(), merged_words::kNoRow);
  std::unordered_map<std::string_view, std::uint32_t> row_of_group;  // by canonical word
  for (word_interner::id w = 0; w < by_id.size(); ++w) {
    const std::string_view word = words.word(w);
    const std::optional<std::string_view> canonical = table.canonical(word);
    const std::string_view name = canonical ? *canonical : word;
    std::uint32_t row = merged_words::kNoRow;
    if (canonical) {
      if (const auto it = row_of_group.find(name); it != row_of_group.end()) row = it->second;
    }
    if (row == merged_words::kNoRow) {
      // A left-out group never gets a row, so each later member arrives here again and is skipped
      // by the same canonical name.
      if (left_out.contains(std::string(name))) continue;
      row = static_cast<std::uint32_t>(merged.rows.size());
      merged.rows.push_back({std::string(name), 0});
      // Ungrouped words need no entry, as each has one id and so is met once.
      if (canonical) row_of_group.emplace(name, row);
    }
    merged.row[w] = row;
    merged.rows[row].count += by_id[w];
    merged.total += by_id[w];
  }
  return merged;
}

}  // namespace cipin
