/*
 * Splits a token into characters and byte offsets, marks which starts begin a word, then emits
 * pieces by length from those marks. add must fill chars_ before gram_words reads it. The vectors
 * are rebuilt for each token cut into pieces, while start_ carries the place between calls.
 */
#include "segment/search_grams.h"

#include <unicode/utf8.h>

#include <limits>

namespace cipin {

void search_grams::gram_words() {
  const model& m = words_->base_model();
  const std::span<const double> log_f = words_->model_log_frequencies();
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  is_word_.assign(chars_.size(), 0);
  for (std::size_t i = 0; i + 2 <= chars_.size(); ++i) {
    model::node_id node = model::kRoot;
    user_words::node_id user = user_words::kRoot;
    for (std::size_t k = 0; k < 3 && i + k < chars_.size(); ++k) {
      if (node != model::kNoNode) {
        const std::uint16_t symbol = m.symbol(chars_[i + k]);
        // Symbol 0 ends only the model's walk; the user's trie may still go on.
        node = symbol == 0 ? model::kNoNode : m.child(node, symbol);
      }
      if (user != user_words::kNoNode) user = words_->child(user, chars_[i + k]);
      if (node == model::kNoNode && user == user_words::kNoNode) break;
      if (k == 0) continue;
      // A user entry of weight -infinity hides the model's word rather than falling back to it.
      const bool word = user != user_words::kNoNode && words_->has_entry(user)
                            ? words_->entry_weight(user) != kNone
                            : node != model::kNoNode && log_f[m.weight_index(node)] != kNone;
      if (word) is_word_[i] |= static_cast<std::uint8_t>(k);
    }
  }
}

void search_grams::add(std::string_view token, spanned_sink out) {
  std::uint64_t width = 0;
  for (const char byte : token) width += (static_cast<std::uint8_t>(byte) & 0xC0) != 0x80;
  if (grams_ && width > 2) {
    chars_.clear();
    at_.clear();
    for (std::int32_t i = 0, n = static_cast<std::int32_t>(token.size()); i < n;) {
      at_.push_back(static_cast<std::size_t>(i));
      UChar32 c;
      U8_NEXT(token.data(), i, n, c);
      chars_.push_back(c);
    }
    at_.push_back(token.size());
    gram_words();
    // n < width keeps the token from coming out twice: three characters give only pairs, four give
    // pairs, then triples.
    for (std::size_t n = 2; n <= 3 && n < width; ++n) {
      for (std::size_t i = 0; i + n <= width; ++i) {
        if (is_word_[i] & (n - 1)) {
          out(token.substr(at_[i], at_[i + n] - at_[i]), start_ + i, start_ + i + n);
        }
      }
    }
  }
  out(token, start_, start_ + width);
  // Advances even when no pieces are cut, so later places stay right.
  start_ += width;
}

}  // namespace cipin
