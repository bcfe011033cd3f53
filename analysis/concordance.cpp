/*
 * Builds lines of a word in context, either from a file read in pieces or from one whole text held
 * in memory. The piecewise reader takes the left side from the current piece and from a tail kept
 * of earlier text, and queues each line until later pieces have filled its right side. Finished
 * lines leave from the front of the queue, so they come out in order of place. Each file needs
 * start_file, its pieces in order, then end_file, which releases the lines cut short by the end of
 * the text.
 */
#include "analysis/concordance.h"

#include <algorithm>
#include <utility>

#include "model/model.h"
#include "segment/segmenter.h"
#include "segment/text_cut.h"

namespace cipin {
namespace {

bool continuation(char c) { return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80; }

// The byte where the last `n` code points of `text` start, and how many it found (fewer when
// the text is shorter).
std::pair<std::size_t, std::size_t> last_code_points(std::string_view text, std::size_t n) {
  // Steps back over continuation bytes to a lead byte, so the cut never splits a character: for
  // "a" and a two-byte letter with n = 1, at goes from 3 to 1.
  std::size_t at = text.size(), found = 0;
  while (found < n && at > 0) {
    --at;
    while (at > 0 && continuation(text[at])) --at;
    ++found;
  }
  return {at, found};
}

// The byte where the first `n` code points of `text` end, and how many it found.
std::pair<std::size_t, std::size_t> first_code_points(std::string_view text, std::size_t n) {
  std::size_t at = 0, found = 0;
  while (found < n && at < text.size()) {
    ++at;
    while (at < text.size() && continuation(text[at])) ++at;
    ++found;
  }
  return {at, found};
}

// Tokens compared nearest first; a side with fewer tokens comes first where the other goes on.
int compare_tokens(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    // std::string compares bytes as unsigned values, which for UTF-8 is the order of the code
    // points.
    if (const int c = a[i].compare(b[i]); c != 0) return c < 0 ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool by_place(const concordance_line& a, const concordance_line& b) {
  return a.file != b.file ? a.file < b.file : a.offset < b.offset;
}

}  // namespace

std::string shown_context(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The pair is tested before the lone "\r", or it would come out as two spaces.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      shown.push_back(' ');
      ++i;
    } else if (c == '\r' || c == '\n' || c == '\t' || c == '\v' || c == '\f') {
      shown.push_back(' ');
    } else if (text.substr(i, 2) == "\xC2\x85") {
      shown.push_back(' ');
      ++i;
    } else if (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9") {
      shown.push_back(' ');
      // Two of the three bytes are skipped here and the loop's own step passes the last.
      i += 2;
    } else {
      shown.push_back(c);
    }
  }
  return shown;
}

bool by_left(const concordance_line& a, const concordance_line& b) {
  const int c = compare_tokens(a.before, b.before);
  return c != 0 ? c < 0 : by_place(a, b);
}

bool by_right(const concordance_line& a, const concordance_line& b) {
  const int c = compare_tokens(a.after, b.after);
  return c != 0 ? c < 0 : by_place(a, b);
}

std::vector<text_hit> hits_of(std::string_view text, std::string_view word,
                              const cut_choice& choice) {
  std::vector<text_hit> hits;
  // Only corpus tokens are ever noted as hits, so a word of punctuation or spaces has none, and
  // the cut is spared.
  if (!is_corpus_token(word)) return hits;
  text = without_byte_order_mark(text);
  const text_cut how = choice.of(text_start(text));
  segmenter seg(choice.dictionary());
  cut_as(seg, how);
  // Places in code points are counted from one hit to the next.
  std::size_t counted = 0;
  std::uint64_t points = 0;
  seg.segment(text, [&](std::string_view token) {
    if (token != word) return;
    // The token is a view into text, so the difference of the pointers is its byte offset.
    const auto begin = static_cast<std::size_t>(token.data() - text.data());
    points += code_points(text.substr(counted, begin - counted));
    counted = begin;
    hits.push_back({begin, token.size(), points});
  });
  return hits;
}

concordance_line line_at(std::string_view text, const text_hit& hit, std::size_t context) {
  // hits_of counts its bytes after dropping the mark, so it must be dropped here too for hit.begin
  // to fit.
  text = without_byte_order_mark(text);
  concordance_line line;
  line.offset = hit.offset;
  const std::string_view before = text.substr(0, hit.begin);
  // The context is measured before line ends are replaced, so "\r\n" uses up two code points but
  // shows as one space.
  line.left = shown_context(before.substr(last_code_points(before, context).first));
  line.word = text.substr(hit.begin, hit.size);
  const std::string_view after = text.substr(hit.begin + hit.size);
  line.right = shown_context(after.substr(0, first_code_points(after, context).first));
  return line;
}

concordance::concordance(std::size_t context, bool sort_tokens,
                         std::function<void(concordance_line&&)> done)
    : context_(context), sort_tokens_(sort_tokens), done_(std::move(done)) {}

void concordance::start_file(std::size_t file) {
  file_ = file;
  base_ = 0;
  carry_.clear();
  recent_.clear();
  waiting_.clear();
}

void concordance::take(const corpus_cut& piece) {
  const std::string_view text = piece.text();
  const auto tokens = piece.tokens();
  // Lines waiting from earlier pieces take what they lack from the start of this one.
  for (waiting& w : waiting_) {
    // A line that lacks only sort tokens has right_left 0 here and gains no text.
    const auto [end, found] = first_code_points(text, w.right_left);
    w.line.right.append(text.substr(0, end));
    w.right_left -= found;
    for (std::size_t i = 0; i < tokens.size() && w.after_left > 0; ++i, --w.after_left) {
      w.line.after.emplace_back(piece.word(tokens[i]));
    }
  }
  for (std::size_t k = 0; k < piece.hits().size(); ++k) {
    const std::size_t h = piece.hits()[k];
    const corpus_cut::token& t = tokens[h];
    waiting w;
    w.line.file = file_;
    w.line.offset = base_ + piece.hit_offsets()[k];
    w.line.word = piece.word(t);
    const std::string_view before = text.substr(0, t.begin);
    const auto [from, found] = last_code_points(before, context_);
    // With a context of 20 and 5 code points before the word in this piece, up to 15 more come
    // from the end of carry_.
    if (found < context_) {
      // The rest comes from the end of the text before the piece.
      const auto [carried, more] = last_code_points(carry_, context_ - found);
      w.line.left.assign(carry_, carried);
    }
    w.line.left.append(before.substr(from));
    const std::string_view after = text.substr(t.begin + t.size);
    const auto [end, got] = first_code_points(after, context_);
    w.line.right.assign(after.substr(0, end));
    w.right_left = context_ - got;
    // It stays 0 without sorting, so the line then waits for its right text alone.
    w.after_left = 0;
    if (sort_tokens_) {
      for (std::size_t k = 1; k <= kSortTokens; ++k) {
        if (k <= h) {
          w.line.before.emplace_back(piece.word(tokens[h - k]));
        } else if (k - h <= recent_.size()) {
          w.line.before.push_back(recent_[recent_.size() - (k - h)]);
        } else {
          break;
        }
      }
      for (std::size_t k = 1; k <= kSortTokens && h + k < tokens.size(); ++k) {
        w.line.after.emplace_back(piece.word(tokens[h + k]));
      }
      // The loop above stops at kSortTokens, so this cannot go below 0; near the end of a piece it
      // is what later pieces must supply.
      w.after_left = kSortTokens - w.line.after.size();
    }
    waiting_.push_back(std::move(w));
  }
  // What the next piece's lines need of this one.
  const auto [from, found] = last_code_points(text, context_);
  // With a context of 20, a piece of 6 code points keeps the last 14 of carry_ and adds its own 6;
  // a piece of 20 or more replaces carry_ altogether.
  if (found < context_) {
    const auto [carried, more] = last_code_points(carry_, context_ - found);
    carry_.erase(0, carried);
  } else {
    carry_.clear();
  }
  carry_.append(text.substr(from));
  if (sort_tokens_) {
    const std::size_t keep = std::min(tokens.size(), kSortTokens);
    for (std::size_t i = tokens.size() - keep; i < tokens.size(); ++i) {
      recent_.emplace_back(piece.word(tokens[i]));
    }
    while (recent_.size() > kSortTokens) recent_.pop_front();
  }
  // Moved on only now, because the offsets above count from the start of this piece.
  base_ += piece.code_points();
  hand_on_done();
}

void concordance::hand_on_done() {
  // Looking at the front is enough: a later word needs text and tokens at least as far along, so
  // it cannot be complete first.
  while (!waiting_.empty() && waiting_.front().right_left == 0 &&
         waiting_.front().after_left == 0) {
    concordance_line line = std::move(waiting_.front().line);
    waiting_.pop_front();
    // Replaced only once the side is whole, so a "\r\n" whose halves came from different pieces
    // still becomes one space.
    line.left = shown_context(line.left);
    line.right = shown_context(line.right);
    done_(std::move(line));
  }
}

void concordance::end_file() {
  // Clearing both counts makes every waiting line pass the test in hand_on_done, with whatever
  // right context it has.
  for (waiting& w : waiting_) w.right_left = w.after_left = 0;
  hand_on_done();
}

}  // namespace cipin
