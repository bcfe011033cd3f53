// word_batches: the words of a text interned a batch at a time, for the tally and the counts.
//
// The segmenter's words are gathered and given to the interner 1024 at a time, so that it fetches
// the table slots of many words together. A batch is kept small (1024 views, 16 KiB) so that it
// stays in the nearest caches beside the segmenter's model; a larger one pushes the model out.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "count/word_interner.h"
#include "segment/segmenter.h"

namespace cipin {

class word_batches {
 public:
  // intern_words: segments `text` with `seg`, interns each of its words (segment_words) with
  // `interner`, and calls `take` with the ids of each batch (a std::span of word_interner::id),
  // in text order. Throws what segmenter::segment_words and word_interner::intern_all throw; the
  // batches before then have been taken. The buffers are kept for the next text.
  template <class Take>
  void intern_words(segmenter& seg, word_interner& interner, std::string_view text, Take take) {
    intern_cut(interner, text, take, [&](token_sink keep) { seg.segment_words(text, keep); });
  }

  // intern_cut: as intern_words, with the words that `cut` (called with a token_sink) gives.
  template <class Take, class Cut>
  void intern_cut(word_interner& interner, std::string_view text, Take take, Cut cut) {
    words_.clear();
    auto flush = [&] {
      ids_.resize(words_.size());
      interner.intern_all(words_, ids_, text);
      take(std::span<const word_interner::id>(ids_));
      words_.clear();
    };
    cut([&](std::string_view word) {
      words_.push_back(word);
      if (words_.size() == kBatch) flush();
    });
    flush();
  }

 private:
  static constexpr std::size_t kBatch = 1 << 10;
  std::vector<std::string_view> words_;  // the batch not yet interned
  std::vector<word_interner::id> ids_;
};

}  // namespace cipin
