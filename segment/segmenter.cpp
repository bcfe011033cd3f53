#include "segment/segmenter.h"

#include <unicode/utf8.h>
#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "segment/char_class.h"
#include "segment/count_rule.h"
#include "segment/hmm.h"

namespace cipin {
namespace {

constexpr std::size_t kNoBuffer = std::numeric_limits<std::size_t>::max();

// The bytes of the well-formed UTF-8 sequence that `lead` starts. Every block character is one.
std::size_t sequence_length(char lead) {
  const auto byte = static_cast<std::uint8_t>(lead);
  return byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

// The code point of the well-formed sequence at `at`, or -1 at the end of `text`.
UChar32 code_point_at(std::string_view text, std::size_t at) {
  if (at >= text.size()) return -1;
  UChar32 c;
  U8_NEXT_UNSAFE(text.data(), at, c);
  return c;
}

// character_at: the character at byte `at` of `text` (negative for an ill-formed sequence) and
// its length in bytes, an ill-formed sequence counting as one character, as in run().
std::pair<UChar32, std::size_t> character_at(std::string_view text, std::size_t at) {
  UChar32 c;
  std::int32_t length = 0;
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()) + at, length,
          static_cast<std::int32_t>(std::min<std::size_t>(text.size() - at, 4)), c);
  return {c, static_cast<std::size_t>(length)};
}

// alnum_run_end: the end of the run of ASCII letters and digits in `bytes` from `at`. Sixteen
// bytes a step where they are there: the runs are words of English text, whose lengths the
// branch predictor cannot guess byte by byte.
std::size_t alnum_run_end(const std::uint8_t* bytes, std::size_t at, std::size_t size) {
#if defined(__SSE2__)
  for (; at + 16 <= size; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    // Signed compares: bytes from 0x80 are negative and fall outside both ranges.
    const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8('a' - 1)),
                                         _mm_cmplt_epi8(folded, _mm_set1_epi8('z' + 1)));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                        _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
    const auto others = static_cast<std::uint32_t>(~_mm_movemask_epi8(_mm_or_si128(letter, digit)));
    if ((others & 0xFFFF) != 0) return at + static_cast<std::size_t>(std::countr_zero(others));
  }
#endif
  auto alnum = [](std::uint8_t b) {
    return (b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z');
  };
  while (at < size && alnum(bytes[at])) ++at;
  return at;
}

// for_each_run: calls `han` with each maximal run of Han characters of `singles` and `other` with
// each run between them, in order.
template <class Han, class Other>
void for_each_run(std::string_view singles, Han han, Other other) {
  for (std::size_t at = 0; at < singles.size();) {
    std::size_t run_end = at;
    if (is_han(code_point_at(singles, at))) {
      // Han characters are all three bytes long.
      while (is_han(code_point_at(singles, run_end))) run_end += 3;
      han(singles.substr(at, run_end - at));
    } else {
      while (run_end < singles.size() && !is_han(code_point_at(singles, run_end))) {
        run_end += sequence_length(singles[run_end]);
      }
      other(singles.substr(at, run_end - at));
    }
    at = run_end;
  }
}

// pick: `yes ? a : b` without a branch, for a choice the branch predictor cannot guess.
double pick(bool yes, double a, double b) {
  const std::uint64_t mask = -std::uint64_t{yes};
  return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & mask) |
                               (std::bit_cast<std::uint64_t>(b) & ~mask));
}

}  // namespace

segmenter::segmenter(const model& m, const user_words* user)
    : model_(&m), user_(user && !user->empty() ? user : nullptr), ascii_(ascii_class_bits()) {
  // The tagger's blocks lack '%' and '-'.
  std::copy(ascii_, ascii_ + 128, tagging_ascii_);
  tagging_ascii_['%'] &= static_cast<std::uint8_t>(~kBlockBit);
  tagging_ascii_['-'] &= static_cast<std::uint8_t>(~kBlockBit);
}

std::vector<std::string_view> segmenter::segment(std::string_view text) {
  std::vector<std::string_view> tokens;
  segment(text, [&](std::string_view token) { tokens.push_back(token); });
  return tokens;
}

void segmenter::set_conversion(const script_converter* converter, const user_words* user,
                               const kept_phrases* kept) {
  converter_ = converter;
  user_ = user && !user->empty() ? user : nullptr;
  kept_ = kept && !kept->empty() ? kept : nullptr;
}

bool segmenter::holds(std::string_view word) const {
  std::string converted;
  if (converter_) word = converted = converter_->convert_word(word);
  if (user_ && user_->frequency(word)) return true;
  if (kept_) {
    const kept_phrases::match m = kept_->next(word, 0);
    if (m.begin == 0 && m.size == word.size()) return true;
  }
  return model_->holds(word);
}

void segmenter::segment_tagged(std::string_view text, tagged_sink sink) {
  if (converts(text)) {
    const converted_text& c = converted_;
    const auto back = [&](std::string_view token, std::string_view tag) {
      sink(c.original(token), tag);
    };
    tag_as_is(c.text(), back);
  } else {
    tag_as_is(text, sink);
  }
}

void segmenter::tag_as_is(std::string_view text, tagged_sink sink) {
  words_only_ = false;
  tagged_ = &sink;
  ascii_ = tagging_ascii_;
  // Back to the plain classes however the call ends.
  struct plain_again {
    segmenter& s;
    ~plain_again() {
      s.tagged_ = nullptr;
      s.ascii_ = ascii_class_bits();
    }
  } guard{*this};
  run_as_is(text, [](std::string_view) {});
}

void segmenter::segment(std::string_view text, token_sink sink) {
  words_only_ = false;
  cut(text, sink);
}

void segmenter::segment_words(std::string_view text, token_sink sink) {
  words_only_ = true;
  cut(text, sink);
}

bool segmenter::converts(std::string_view text) {
  if (!converter_) return false;
  converter_->convert(text, converted_);
  return converted_.changed();
}

void segmenter::cut(std::string_view text, token_sink sink) {
  if (converts(text)) {
    const converted_text& c = converted_;
    const std::string_view converted = c.text();
    converted_run_ = &c;
    struct as_it_stands_again {
      segmenter& s;
      ~as_it_stands_again() { s.converted_run_ = nullptr; }
    } guard{*this};
    run_as_is(converted, [&](std::string_view token) {
      // Full mode's gathered runs are built of the original's spans already (cut_all_block).
      const bool in_text = token.data() >= converted.data() &&
                           token.data() + token.size() <= converted.data() + converted.size();
      sink(in_text ? c.original(token) : token);
    });
  } else {
    run_as_is(text, sink);
  }
}

void segmenter::run_as_is(std::string_view text, token_sink sink) {
  if (kept_) {
    if (user_) return run<true, true>(text, sink);
    return run<false, true>(text, sink);
  }
  if (user_) return run<true, false>(text, sink);
  run<false, false>(text, sink);
}

void segmenter::keep_phrase(std::string_view phrase, std::string_view tag, token_sink sink) {
  if (tagged_) {
    (*tagged_)(phrase, tag);
  } else if (!words_only_ || !is_one_code_point(phrase)) {
    sink(phrase);
  }
}

// The tokens given to `sink` at each place below are one code point exactly where the code says
// so (a character outside blocks, a one-character step); elsewhere segment_words asks the rule.
// With kKept, the next kept phrase is known ahead; the text before it ends as the text would end
// there (its last block is cut, a run of letters or a gap stops short), and the phrase is one
// token. That is the text cut stretch by stretch, in one pass.
template <bool kUser, bool kKept>
void segmenter::run(std::string_view text, token_sink sink) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size();
  std::size_t block_start = 0;
  symbols_.clear();
  if (kUser) codes_.clear();
  const bool alnum_blocks_are_tokens =
      !model_->ascii_alnum_words() && !(kUser && user_->ascii_alnum_words());
  // The next kept phrase: where the text before it ends as the text's end would.
  kept_phrases::match next{size, 0, {}};
  if constexpr (kKept) next = kept_->next(text, 0);
  for (std::size_t pos = 0; pos < size;) {
    if (kKept && pos == next.begin && next.size != 0) {
      if (!symbols_.empty()) {
        cut_block(text.substr(block_start, pos - block_start), sink);
        symbols_.clear();
        if (kUser) codes_.clear();
      }
      keep_phrase(text.substr(pos, next.size), next.tag, sink);
      pos += next.size;
      next = kept_->next(text, pos);
      continue;
    }
    // A block of ASCII letters and digits alone holds no dictionary word, so every step of its
    // route is one character, and those steps make one letter-and-digit run: the block is one
    // token. Most blocks of an English text are such; they skip the route and its scratch. A
    // block that goes on past the run takes the route from its start.
    if (alnum_blocks_are_tokens && symbols_.empty() && is_ascii_alnum(bytes[pos])) {
      std::size_t end = alnum_run_end(bytes, pos + 1, size);
      // A phrase that starts within the run, or right after it, ends it as the text's end would.
      const bool stops = kKept && next.begin <= end;
      if (stops) end = next.begin;
      if (stops || !block_at(text, end)) {
        if (tagged_) {
          // The tagger's run of single characters: one is tagged as a word, more are cut
          // between Han runs (leading digits, then the rest); without the HMM, it is one.
          const std::string_view run = text.substr(pos, end - pos);
          if (reference_ && mode_ == cut_mode::precise_no_hmm) {
            (*tagged_)(run, "eng");
          } else if (end - pos == 1) {
            (*tagged_)(run, tag_of_char(run));
          } else {
            tag_between_han(run);
          }
        } else if (!words_only_ || end - pos > 1) {
          sink(text.substr(pos, end - pos));
        }
        pos = end;
        continue;
      }
    }
    // A window of at most four bytes (the longest sequence) keeps ICU's int32 indexes in range
    // for texts of any size.
    UChar32 c;
    std::int32_t length = 0;
    U8_NEXT(bytes + pos, length, static_cast<std::int32_t>(std::min<std::size_t>(size - pos, 4)),
            c);
    if (is_block(c)) {
      if (symbols_.empty()) block_start = pos;
      symbols_.push_back(model_->symbol(c));
      if (kUser) codes_.push_back(c);
    } else {
      if (!symbols_.empty()) {
        cut_block(text.substr(block_start, pos - block_start), sink);
        symbols_.clear();
        if (kUser) codes_.clear();
      }
      if (reference_) {
        std::size_t end = pos + static_cast<std::size_t>(length);
        while (end < size && end != next.begin && !block_at(text, end)) {
          end += character_at(text, end).second;
        }
        reference_gap(text.substr(pos, end - pos), sink);
        pos = end;
        continue;
      }
      // One code point, or an ill-formed sequence that counts as one.
      if (tagged_) {
        (*tagged_)(text.substr(pos, static_cast<std::size_t>(length)), "x");
      } else if (!words_only_) {
        sink(text.substr(pos, static_cast<std::size_t>(length)));
      }
    }
    pos += static_cast<std::size_t>(length);
  }
  if (!symbols_.empty()) {
    cut_block(text.substr(block_start), sink);
    symbols_.clear();
    if (kUser) codes_.clear();
  }
}

bool segmenter::block_at(std::string_view text, std::size_t at) const {
  if (at >= text.size()) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data()) + at;
  UChar32 c;
  std::int32_t length = 0;
  U8_NEXT(bytes, length, static_cast<std::int32_t>(std::min<std::size_t>(text.size() - at, 4)), c);
  return is_block(c);
}

template <bool kUser, class Weight>
void segmenter::route(std::size_t n, std::size_t ring_mask, std::size_t longest,
                      double unknown_weight, Weight weight) {
  constexpr double kNoRoute = -std::numeric_limits<double>::infinity();
  const model& m = *model_;
  const model::node_id dead = m.dead();
  // Local copies: a store of a step (a byte) could alias any member, and would make the
  // compiler read them all again.
  const std::uint16_t* const symbols = symbols_.data();
  double* const ring = best_.data();
  std::uint8_t* const steps = steps_.data();
  for (std::size_t i = n; i-- > 0;) {
    std::size_t step;
    double best;
    if (kUser && user_->may_start_at(codes_.data() + i)) {
      best = best_from(i, n, ring_mask, longest, step);
    } else {
      // Nearly every walk ends within two characters, at a point the branch predictor cannot
      // guess, so the first two steps are taken without branches. A step that is no word weighs
      // -infinity, whatever stale ring slot it is added to (past the block's end, for one).
      const model::node_id first = m.step(model::kRoot, symbols[i]);
      const model::node_id second = m.step(first, symbols[i + 1]);
      best = weight(first) + ring[(i + 1) & ring_mask];
      const double two = weight(second) + ring[(i + 2) & ring_mask];
      // The later, longer word wins an exact tie.
      step = 1 + std::size_t{two >= best};
      best = std::max(best, two);
      if (second != dead) {
        model::node_id node = second;
        const std::size_t limit = std::min(n, i + longest);
        for (std::size_t j = i + 2; j < limit; ++j) {
          node = m.child(node, symbols[j]);
          if (node == model::kNoNode) break;
          if (m.is_word(node)) {
            double candidate = weight(node) + ring[(j + 1) & ring_mask];
            if (candidate >= best) {
              best = candidate;
              step = j + 1 - i;
            }
          }
        }
      }
    }
    const double unknown = unknown_weight + ring[(i + 1) & ring_mask];
    const bool no_word = best == kNoRoute;
    step = no_word ? 1 : step;
    best = pick(no_word, unknown, best);
    ring[i & ring_mask] = best;
    if constexpr (kUser) {
      // Only a user's word is longer than a byte counts; its step is kept aside.
      if (step > kLongestByteStep) {
        long_steps_.emplace(i, step);
        step = kLongStep;
      }
    }
    steps[i] = static_cast<std::uint8_t>(step);
  }
}

// The model's trie and the user's walked side by side: a fragment goes on while either knows it;
// a word the user added weighs its own frequency, any other the model's, against the new total.
double segmenter::best_from(std::size_t i, std::size_t n, std::size_t ring_mask,
                            std::size_t longest, std::size_t& step) const {
  const model& m = *model_;
  const double* log_f = user_->model_log_frequencies().data();
  const double log_total = user_->log_total();
  double best = -std::numeric_limits<double>::infinity();
  step = 1;
  model::node_id node = model::kRoot;
  user_words::node_id user_node = user_words::kRoot;
  const std::size_t limit = std::min(n, i + longest);
  for (std::size_t j = i; j < limit; ++j) {
    if (node != model::kNoNode) node = m.child(node, symbols_[j]);
    if (user_node != user_words::kNoNode) user_node = user_->child(user_node, codes_[j]);
    if (node == model::kNoNode && user_node == user_words::kNoNode) break;
    double weight;
    if (user_node != user_words::kNoNode && user_->has_entry(user_node)) {
      weight = user_->entry_weight(user_node);
    } else if (node != model::kNoNode) {
      weight = log_f[m.weight_index(node)] - log_total;
    } else {
      continue;
    }
    const double candidate = weight + best_[(j + 1) & ring_mask];
    if (candidate >= best) {
      best = candidate;
      step = j + 1 - i;
    }
  }
  return best;
}

void segmenter::cut_block(std::string_view block, token_sink sink) {
  if (reference_ && mode_ == cut_mode::full) {
    cut_all_block(block, sink);
    return;
  }
  const std::size_t n = symbols_.size();
  const model& m = *model_;
  // A user word may be longer than the model's longest, and than a byte.
  const std::size_t longest =
      user_ ? std::max<std::size_t>(m.max_word_length(), user_->max_word_length())
            : m.max_word_length();
  const std::size_t ring_mask = std::bit_ceil(longest + 1) - 1;
  best_.resize(ring_mask + 1);
  if (steps_.size() < n) steps_.resize(n);

  // Best route from each character to the block's end, right to left, so each start needs
  // only one walk of the trie.
  best_[n & ring_mask] = 0;
  symbols_.push_back(0);  // no word goes on past the block
  if (user_) {
    if (!long_steps_.empty()) long_steps_.clear();
    // may_start_at reads four code points from any start.
    codes_.insert(codes_.end(), 4, -1);
    const double* log_f = user_->model_log_frequencies().data();
    const double log_total = user_->log_total();
    route<true>(n, ring_mask, longest, -log_total,
                [&](model::node_id node) { return log_f[m.weight_index(node)] - log_total; });
    codes_.resize(n);
  } else {
    route<false>(n, ring_mask, longest, m.unknown_weight(),
                 [&](model::node_id node) { return m.word_weight(node); });
  }
  symbols_.resize(n);
  if (reference_ && mode_ == cut_mode::precise_no_hmm) {
    walk_no_hmm(block, sink);
    return;
  }

  // Walk the route left to right, keeping the byte offset of character i in `at`.
  std::size_t at = 0;
  std::size_t buffered = kNoBuffer;  // first of the pending one-character steps
  std::size_t buffered_at = 0;
  for (std::size_t i = 0; i < n;) {
    std::size_t step = steps_[i];
    if (step == 1) {
      if (buffered == kNoBuffer) {
        buffered = i;
        buffered_at = at;
      }
      at += sequence_length(block[at]);
    } else {
      // Only a user's word is longer than a byte counts (kLongStep, never 1).
      if (step == kLongStep) step = long_steps_.at(i);
      if (buffered != kNoBuffer) {
        cut_buffer(block.substr(buffered_at, at - buffered_at), buffered, i, sink);
        buffered = kNoBuffer;
      }
      std::size_t end = at;
      for (std::size_t k = 0; k < step; ++k) end += sequence_length(block[end]);
      if (tagged_) {
        (*tagged_)(block.substr(at, end - at), tag_of(block.substr(at, end - at), i, i + step));
      } else {
        sink(block.substr(at, end - at));
      }
      at = end;
    }
    i += step;
  }
  if (buffered != kNoBuffer) cut_buffer(block.substr(buffered_at), buffered, n, sink);
}

int segmenter::spells_user_word(std::size_t begin, std::size_t end) const {
  user_words::node_id user_node = user_words::kRoot;
  for (std::size_t k = begin; k < end && user_node != user_words::kNoNode; ++k) {
    user_node = user_->child(user_node, codes_[k]);
  }
  if (user_node == user_words::kNoNode || !user_->has_entry(user_node)) return -1;
  return user_->entry_weight(user_node) != -std::numeric_limits<double>::infinity();
}

bool segmenter::spells_word(std::size_t begin, std::size_t end) const {
  if (user_) [[unlikely]] {
    // A word the user added is a word by its own frequency, whatever the model says.
    if (const int user = spells_user_word(begin, end); user >= 0) return user == 1;
  }
  model::node_id node = model::kRoot;
  for (std::size_t k = begin; k < end; ++k) {
    if (symbols_[k] == 0) return false;
    node = model_->child(node, symbols_[k]);
    if (node == model::kNoNode) return false;
  }
  return model_->is_word(node);
}

// `singles` holds the characters begin..end of the block, each a one-character step of the route.
void segmenter::cut_buffer(std::string_view singles, std::size_t begin, std::size_t end,
                           token_sink sink) {
  if (tagged_) {
    tag_buffer(singles, begin, end);
    return;
  }
  if (end - begin == 1) {
    if (!words_only_) sink(singles);
    return;
  }
  if (spells_word(begin, end)) {
    if (words_only_) return;
    for (std::size_t at = 0; at < singles.size();) {
      const std::size_t length = sequence_length(singles[at]);
      sink(singles.substr(at, length));
      at += length;
    }
    return;
  }
  for_each_run(
      singles,
      [&](std::string_view run) {
        if (user_) {
          // A word the user added with frequency 0 is cut into characters when the HMM finds it.
          cut_by_hmm(*model_, run, hmm_scratch_, [&](std::string_view token) {
            if (!user_->force_split(token)) {
              if (!words_only_ || !is_one_code_point(token)) sink(token);
            } else if (!words_only_) {
              for (std::size_t k = 0; k < token.size(); k += 3) sink(token.substr(k, 3));
            }
          });
        } else if (words_only_) {
          cut_by_hmm(*model_, run, hmm_scratch_, [&](std::string_view token) {
            if (!is_one_code_point(token)) sink(token);
          });
        } else {
          cut_by_hmm(*model_, run, hmm_scratch_, sink);
        }
      },
      [&](std::string_view between) { cut_between_han(between, sink); });
}

std::string_view segmenter::tag_of(std::string_view word, model::node_id node) const {
  if (user_) [[unlikely]] {
    if (const std::string_view tag = user_->tag(word); !tag.empty()) return tag;
  }
  const std::string_view tag = node == model::kNoNode ? std::string_view{} : model_->word_tag(node);
  return tag.empty() ? "x" : tag;
}

std::string_view segmenter::tag_of(std::string_view word, std::size_t begin,
                                   std::size_t end) const {
  model::node_id node = model::kRoot;
  for (std::size_t k = begin; k < end && node != model::kNoNode; ++k) {
    node = symbols_[k] == 0 ? model::kNoNode : model_->child(node, symbols_[k]);
  }
  return tag_of(word, node);
}

std::string_view segmenter::tag_of_char(std::string_view character) const {
  UChar32 c;
  std::int32_t i = 0;
  U8_NEXT(character.data(), i, static_cast<std::int32_t>(character.size()), c);
  const std::uint16_t symbol = model_->symbol(c);
  return tag_of(character, symbol == 0 ? model::kNoNode : model_->child(model::kRoot, symbol));
}

void segmenter::tag_buffer(std::string_view singles, std::size_t begin, std::size_t end) {
  const tagged_sink& sink = *tagged_;
  if (end - begin == 1 || spells_word(begin, end)) {
    for (std::size_t at = 0, k = begin; at < singles.size(); ++k) {
      const std::size_t length = sequence_length(singles[at]);
      sink(singles.substr(at, length), tag_of(singles.substr(at, length), k, k + 1));
      at += length;
    }
    return;
  }
  for_each_run(
      singles, [&](std::string_view run) { cut_by_pos_hmm(*model_, run, pos_scratch_, sink); },
      [&](std::string_view between) { tag_between_han(between); });
}

void segmenter::tag_between_han(std::string_view text) const {
  auto next = [&](std::size_t at) { return at + sequence_length(text[at]); };
  auto number_part = [&](UChar32 c) { return c == '.' || is_digit(c); };
  // [.D]+ | W+ by hand (D a decimal digit, W a word character); what lies between matches is
  // one token.
  for (std::size_t at = 0; at < text.size();) {
    const UChar32 c = code_point_at(text, at);
    std::size_t end = next(at);
    std::string_view tag;
    if (number_part(c)) {
      while (number_part(code_point_at(text, end))) end = next(end);
      tag = "m";
    } else if (is_word(c)) {
      while (is_word(code_point_at(text, end))) end = next(end);
      tag = "eng";
    } else {
      for (UChar32 d;
           end < text.size() && !number_part(d = code_point_at(text, end)) && !is_word(d);) {
        end = next(end);
      }
      tag = "x";
    }
    (*tagged_)(text.substr(at, end - at), tag);
    at = end;
  }
}

void segmenter::cut_between_han(std::string_view text, token_sink sink) const {
  auto next = [&](std::size_t at) { return at + sequence_length(text[at]); };
  // The reference keeps what lies between matches whole; counting takes it a character a token.
  std::size_t unmatched = 0;
  auto flush_unmatched = [&](std::size_t end) {
    if (end > unmatched) sink(text.substr(unmatched, end - unmatched));
  };
  // W+(\.D+)?%? by hand: W and D cannot be '.' or '%', so greedy matching is the regex's.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t match_end = next(at);
    if (is_word(code_point_at(text, at))) {
      while (is_word(code_point_at(text, match_end))) match_end = next(match_end);
      if (code_point_at(text, match_end) == '.' && is_digit(code_point_at(text, match_end + 1))) {
        ++match_end;
        while (is_digit(code_point_at(text, match_end))) match_end = next(match_end);
      }
      if (code_point_at(text, match_end) == '%') ++match_end;
      if (reference_) flush_unmatched(at);
    } else if (reference_) {
      at = match_end;
      continue;
    }
    const std::string_view token = text.substr(at, match_end - at);
    if (!words_only_ || !is_one_code_point(token)) sink(token);
    at = match_end;
    unmatched = at;
  }
  if (reference_) flush_unmatched(text.size());
}

template <class Run>
void segmenter::as_reference(cut_mode mode, Run run) {
  reference_ = true;
  mode_ = mode;
  // Back to counting's cut however the call ends.
  struct counting_again {
    segmenter& s;
    ~counting_again() {
      s.reference_ = false;
      s.mode_ = cut_mode::precise;
    }
  } guard{*this};
  run();
}

void segmenter::segment_as_reference(std::string_view text, cut_mode mode, token_sink sink) {
  words_only_ = false;
  as_reference(mode, [&] { cut(text, sink); });
}

void segmenter::tag_as_reference(std::string_view text, bool hmm, tagged_sink sink) {
  as_reference(hmm ? cut_mode::precise : cut_mode::precise_no_hmm,
               [&] { segment_tagged(text, sink); });
}

namespace {

// The characters Python's regular expressions take for \s in a str.
bool is_python_space(UChar32 c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x1F:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

void segmenter::reference_gap(std::string_view gap, token_sink sink) const {
  // Whitespace first: "\r\n" is one token, every other such character one; the stretches
  // between them are cut a character a token, or kept whole (empty ones too) in full mode.
  const bool whole = mode_ == cut_mode::full && !tagged_;
  auto emit = [&](std::string_view token) {
    if (tagged_) {
      (*tagged_)(token, "x");
    } else {
      sink(token);
    }
  };
  std::size_t stretch = 0;
  for (std::size_t at = 0; at < gap.size();) {
    auto [c, length] = character_at(gap, at);
    if (!is_python_space(c)) {
      if (!whole) emit(gap.substr(at, length));
      at += length;
      continue;
    }
    if (c == '\r' && at + 1 < gap.size() && gap[at + 1] == '\n') length = 2;
    if (whole) emit(gap.substr(stretch, at - stretch));
    emit(gap.substr(at, length));
    at += length;
    stretch = at;
  }
  if (whole) emit(gap.substr(stretch));
}

void segmenter::word_ends(std::size_t i, std::size_t n, std::vector<std::size_t>& ends) const {
  const model& m = *model_;
  ends.clear();
  model::node_id node = model::kRoot;
  user_words::node_id user_node = user_ ? user_words::kRoot : user_words::kNoNode;
  const std::size_t longest =
      user_ ? std::max<std::size_t>(m.max_word_length(), user_->max_word_length())
            : m.max_word_length();
  const std::size_t limit = std::min(n, i + longest);
  for (std::size_t j = i; j < limit; ++j) {
    if (node != m.dead()) node = m.step(node, symbols_[j]);
    if (user_node != user_words::kNoNode) user_node = user_->child(user_node, codes_[j]);
    if (node == m.dead() && user_node == user_words::kNoNode) break;
    // A word the user added decides by its own frequency, whatever the model says.
    const bool word =
        user_node != user_words::kNoNode && user_->has_entry(user_node)
            ? user_->entry_weight(user_node) != -std::numeric_limits<double>::infinity()
            : node != m.dead() && m.is_word(node);
    if (word) ends.push_back(j);
  }
}

void segmenter::cut_all_block(std::string_view block, token_sink sink) {
  const std::size_t n = symbols_.size();
  char_at_.resize(n + 1);
  for (std::size_t i = 0, at = 0; i <= n; ++i) {
    char_at_[i] = at;
    if (i < n) at += sequence_length(block[at]);
  }
  auto span = [&](std::size_t first, std::size_t last) {
    return block.substr(char_at_[first], char_at_[last + 1] - char_at_[first]);
  };
  auto ascii_alnum_at = [&](std::size_t i) {
    return is_ascii_alnum(static_cast<std::uint8_t>(block[char_at_[i]]));
  };
  // The reference's loop over each character's words. Its run of English is built by
  // appending words, which need not adjoin, so it is kept as a string.
  std::ptrdiff_t covered = -1;  // the last character a word yielded so far reaches
  bool english = false;
  english_.clear();
  for (std::size_t k = 0; k < n; ++k) {
    if (english && !ascii_alnum_at(k)) {
      english = false;
      sink(english_);
      english_.clear();
    }
    word_ends(k, n, ends_);
    if (ends_.empty()) ends_.push_back(k);
    if (ends_.size() == 1 && static_cast<std::ptrdiff_t>(k) > covered) {
      const std::size_t last = ends_[0];
      if (ascii_alnum_at(k)) {
        english = true;
        // Built as the text spells it: the run joins words that need not adjoin, so no span of
        // the text is it.
        english_ += converted_run_ ? converted_run_->original(span(k, last)) : span(k, last);
      }
      if (!english) sink(span(k, last));
      covered = static_cast<std::ptrdiff_t>(last);
    } else {
      for (std::size_t last : ends_) {
        if (last > k) {
          sink(span(k, last));
          covered = static_cast<std::ptrdiff_t>(last);
        }
      }
    }
  }
  if (english) sink(english_);
}

void segmenter::walk_no_hmm(std::string_view block, token_sink sink) {
  const std::size_t n = symbols_.size();
  std::size_t at = 0;
  std::size_t english = kNoBuffer;  // where the pending run of ASCII letters and digits begins
  auto flush = [&] {
    if (english == kNoBuffer) return;
    if (tagged_) {
      (*tagged_)(block.substr(english, at - english), "eng");
    } else {
      sink(block.substr(english, at - english));
    }
    english = kNoBuffer;
  };
  for (std::size_t i = 0; i < n;) {
    std::size_t step = steps_[i];
    if (step == kLongStep) step = long_steps_.at(i);
    if (step == 1 && is_ascii_alnum(static_cast<std::uint8_t>(block[at]))) {
      if (english == kNoBuffer) english = at;
      ++at;
      ++i;
      continue;
    }
    flush();
    std::size_t end = at;
    for (std::size_t k = 0; k < step; ++k) end += sequence_length(block[end]);
    const std::string_view word = block.substr(at, end - at);
    if (tagged_) {
      (*tagged_)(word, tag_of(word, i, i + step));
    } else {
      sink(word);
    }
    at = end;
    i += step;
  }
  flush();
}

}  // namespace cipin
