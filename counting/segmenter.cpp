/*
 * Cuts UTF-8 text into tokens that are views into it and, joined in order, give it back whole.
 * segment gathers runs of block characters and passes other characters straight to the sink;
 * cut_block finds the heaviest route through the dictionary, and cut_buffer recuts the
 * one-character steps left over, Han by the HMM and the rest by a pattern. The run being cut lives
 * in member vectors, so a sink must not call segment on the same segmenter.
 */
#include "counting/segmenter.h"

#include <unicode/utf8.h>
#include <algorithm>
#include <limits>

#include "counting/char_class.h"
#include "counting/hmm.h"

namespace cipin {

segmenter::segmenter(const model& m) : model_(&m), ascii_(ascii_class_bits()) {}

std::vector<std::string_view> segmenter::segment(std::string_view text) {
  std::vector<std::string_view> tokens;
  segment(text, [&](std::string_view token) { tokens.push_back(token); });
  return tokens;
}

void segmenter::segment(std::string_view text, token_sink sink) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size();
  std::size_t block_start = 0;
  chars_.clear();
  symbols_.clear();
  offsets_.clear();
  for (std::size_t pos = 0; pos < size;) {
    // A window of at most four bytes (the longest sequence) keeps ICU's int32 indexes in range
    // for texts of any size.
    UChar32 c;
    std::int32_t length = 0;
    U8_NEXT(bytes + pos, length, static_cast<std::int32_t>(std::min<std::size_t>(size - pos, 4)),
            c);
    if (is_block(c)) {
      if (chars_.empty()) block_start = pos;
      chars_.push_back(static_cast<char32_t>(c));
      symbols_.push_back(model_->symbol(c));
      offsets_.push_back(pos - block_start);
    } else {
      if (!chars_.empty()) {
        cut_block(text.substr(block_start, pos - block_start), sink);
        chars_.clear();
        symbols_.clear();
        offsets_.clear();
      }
      sink(text.substr(pos, static_cast<std::size_t>(length)));
    }
    // U8_NEXT consumes at least one byte even of an ill-formed sequence, so the loop moves on.
    pos += static_cast<std::size_t>(length);
  }
  if (!chars_.empty()) cut_block(text.substr(block_start), sink);
}

void segmenter::cut_block(std::string_view block, token_sink sink) {
  const std::size_t n = chars_.size();
  // One offset more than there are characters lets a word that ends the block be cut like any
  // other: two 3-byte characters give 0, 3, 6, and the word [0, 2) is 6 bytes from 0.
  offsets_.push_back(block.size());
  best_.resize(n + 1);
  route_.resize(n);
  const model& m = *model_;

  // Best route from each character to the block's end, right to left, so each start needs
  // only one walk of the trie.
  best_[n] = 0;
  for (std::size_t i = n; i-- > 0;) {
    double best = -std::numeric_limits<double>::infinity();
    std::size_t end = i;
    bool found = false;
    model::node_id node = model::kRoot;
    for (std::size_t j = i; j < n && symbols_[j] != 0; ++j) {
      node = m.child(node, symbols_[j]);
      if (node == model::kNoNode) break;
      if (m.is_word(node)) {
        double candidate = m.weight(node) + best_[j + 1];
        if (candidate >= best) {  // the later, longer word wins an exact tie
          best = candidate;
          end = j;
          found = true;
        }
      }
    }
    // When no dictionary word starts here, end is still i, so the route takes one character at the
    // unknown weight.
    if (!found) best = m.unknown_weight() + best_[i + 1];
    best_[i] = best;
    route_[i] = static_cast<std::uint32_t>(end);
  }

  auto emit = [&](std::size_t begin, std::size_t end) {
    sink(block.substr(offsets_[begin], offsets_[end] - offsets_[begin]));
  };
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  // Steps are held back until a longer word or the block's end closes their run. With route_ {0,
  // 2, 2, 3, 4}, character 0 goes to cut_buffer alone, [1, 3) is emitted as a word, and [3, 5)
  // goes to cut_buffer together.
  std::size_t buffered = kNone;  // start of the pending one-character steps
  for (std::size_t i = 0; i < n;) {
    std::size_t next = route_[i] + std::size_t{1};
    if (next == i + 1) {
      if (buffered == kNone) buffered = i;
    } else {
      if (buffered != kNone) cut_buffer(block, buffered, i, sink);
      buffered = kNone;
      emit(i, next);
    }
    i = next;
  }
  if (buffered != kNone) cut_buffer(block, buffered, n, sink);
}

bool segmenter::spells_word(std::size_t begin, std::size_t end) const {
  model::node_id node = model::kRoot;
  for (std::size_t k = begin; k < end; ++k) {
    if (symbols_[k] == 0) return false;
    node = model_->child(node, symbols_[k]);
    if (node == model::kNoNode) return false;
  }
  return model_->is_word(node);
}

void segmenter::cut_buffer(std::string_view block, std::size_t begin, std::size_t end,
                           token_sink sink) {
  auto emit = [&](std::size_t from, std::size_t to) {
    sink(block.substr(offsets_[from], offsets_[to] - offsets_[from]));
  };
  if (end - begin == 1) return emit(begin, end);
  // A buffer that is itself a dictionary word was already a candidate in cut_block, and the route
  // preferred its single characters; they are emitted as such, so that the HMM cannot join them
  // again.
  if (spells_word(begin, end)) {
    for (std::size_t k = begin; k < end; ++k) emit(k, k + 1);
    return;
  }
  for (std::size_t k = begin; k < end;) {
    std::size_t run_end = k;
    if (is_han(static_cast<UChar32>(chars_[k]))) {
      while (run_end < end && is_han(static_cast<UChar32>(chars_[run_end]))) ++run_end;
      hmm_ends_.clear();
      cut_by_hmm(*model_, std::span(chars_.data() + k, run_end - k), hmm_scratch_, hmm_ends_);
      std::size_t from = k;
      // The HMM's ends count from the start of its run, so k is added to index the block's
      // characters. The last end is the run's length, so no character is dropped.
      for (std::uint32_t word_end : hmm_ends_) {
        emit(from, k + word_end);
        from = k + word_end;
      }
    } else {
      while (run_end < end && !is_han(static_cast<UChar32>(chars_[run_end]))) ++run_end;
      cut_between_han(block, k, run_end, sink);
    }
    k = run_end;
  }
}

void segmenter::cut_between_han(std::string_view block, std::size_t begin, std::size_t end,
                                token_sink sink) {
  // Past the end this gives -1, so the matching below can look ahead without bounds tests of its
  // own.
  auto at = [&](std::size_t k) { return k < end ? static_cast<UChar32>(chars_[k]) : -1; };
  // W+(\.D+)?%? by hand: W and D cannot be '.' or '%', so greedy matching is the regex's.
  for (std::size_t k = begin; k < end;) {
    std::size_t match_end = k + 1;
    // "3.14%" is one token, while "3.x" gives "3", "." and "x", as a point joins only when a digit
    // follows. Only one fraction is taken: "1.2.3" gives "1.2", "." and "3". A character that
    // starts no match is a token alone.
    if (is_word(at(k))) {
      while (is_word(at(match_end))) ++match_end;
      if (at(match_end) == '.' && is_digit(at(match_end + 1))) {
        match_end += 2;
        while (is_digit(at(match_end))) ++match_end;
      }
      if (at(match_end) == '%') ++match_end;
    }
    sink(block.substr(offsets_[k], offsets_[match_end] - offsets_[k]));
    k = match_end;
  }
}

}  // namespace cipin
