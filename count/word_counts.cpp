/*
 * Counts words by interned id: counts_[id] belongs to the word of that id, and words_ is the sum
 * of the counts. add_words chooses the segmenter call the rule needs and tallies the ids batch by
 * batch. Joining maps the ids of the later counts onto the ids here, or swaps the contents when
 * this count is empty. Interning can add ids, so counts_ is resized after it and before it is
 * indexed.
 */
#include "count/word_counts.h"

#include <algorithm>

namespace cipin {

void word_counts::add_words(std::string_view text) {
  auto take = [this](std::span<const word_interner::id> ids) {
    counts_.resize(interned_.size(), 0);
    for (word_interner::id w : ids) ++counts_[w];
    words_ += ids.size();
  };
  if (rule_.plain()) {
    batches_.intern_words(segmenter_, interned_, text, take);
  } else if (rule_.tags.empty()) {
    // With no tags to check, tokens are cut untagged and the rule is asked with an empty tag.
    batches_.intern_cut(interned_, text, take, [&](token_sink keep) {
      const auto counted = [&](std::string_view token) {
        if (rule_.counts(token, {})) keep(token);
      };
      if (rule_.reference_cut) {
        segmenter_.segment_as_reference(text, cut_mode::precise, counted);
      } else {
        segmenter_.segment(text, counted);
      }
    });
  } else {
    batches_.intern_cut(interned_, text, take, [&](token_sink keep) {
      const auto counted = [&](std::string_view token, std::string_view tag) {
        if (rule_.counts(token, tag)) keep(token);
      };
      if (rule_.reference_cut) {
        segmenter_.tag_as_reference(text, true, counted);
      } else {
        segmenter_.segment_tagged(text, counted);
      }
    });
  }
}

void word_counts::merge(word_counts& later) {
  // A file's counts join an empty total: re-interning each of its words would cost more than
  // the rank that follows. Swapped, `later` gets this count's empty state.
  if (interned_.size() == 0) {
    std::swap(interned_, later.interned_);
    counts_.swap(later.counts_);
    std::swap(words_, later.words_);
    return;
  }
  // ids[w] is the id here of later's word w. With a, b here and b, c in `later`, ids is {1, 2}:
  // b's count grows at counts_[1] and c starts at counts_[2].
  const std::vector<word_interner::id> ids = interned_.intern_from(later.interned_);
  counts_.resize(interned_.size(), 0);
  for (word_interner::id w = 0; w < ids.size(); ++w) counts_[ids[w]] += later.counts_[w];
  words_ += later.words_;
  later.clear();
}

std::vector<std::pair<word_interner::id, std::uint64_t>> word_counts::merge_noting(
    word_counts& later) {
  std::vector<std::pair<word_interner::id, std::uint64_t>> held;
  held.reserve(later.counts_.size());
  // merge will swap later's words in unchanged, so their ids already hold for this count. They are
  // noted before the call because the swap takes later.counts_ away.
  if (interned_.size() == 0) {
    for (word_interner::id w = 0; w < later.counts_.size(); ++w) {
      held.emplace_back(w, later.counts_[w]);
    }
    merge(later);
    return held;
  }
  const std::vector<word_interner::id> ids = interned_.intern_from(later.interned_);
  counts_.resize(interned_.size(), 0);
  for (word_interner::id w = 0; w < ids.size(); ++w) {
    counts_[ids[w]] += later.counts_[w];
    held.emplace_back(ids[w], later.counts_[w]);
  }
  words_ += later.words_;
  later.clear();
  return held;
}

ranking word_counts::rank(std::size_t top, const std::unordered_set<std::string>& left_out) const {
  // Without a filter, rank_words skips the lookup and the string built for it.
  if (left_out.empty()) return rank_words(counts_, interned_, top);
  return rank_words(counts_, interned_, top, [&](word_interner::id w) {
    return left_out.contains(std::string(interned_.word(w)));
  });
}

void word_counts::add_count(std::string_view word, std::uint64_t n) {
  word_interner::id id = 0;
  // Interns a batch of one through spans over the two locals. When n is 0 the word still gets an
  // id, with 0 added to its count.
  interned_.intern_all(std::span<const std::string_view>(&word, 1), std::span(&id, 1));
  counts_.resize(interned_.size(), 0);
  counts_[id] += n;
  words_ += n;
}

void word_counts::clear() {
  interned_.truncate(0);
  counts_.clear();
  words_ = 0;
}

}  // namespace cipin
