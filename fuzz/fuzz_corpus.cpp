// Corpus analysis of any text: read whole and read in pieces (cut after each line end, on one
// thread and on two), the concordance, the collocates and the n-grams are the same; every
// concordance line holds the word, at most `context` characters each side, in order of place.
// Text that is not UTF-8 (which no reader hands over) is read too, for crashes only.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/collocates.h"
#include "analysis/concordance.h"
#include "analysis/corpus_cut.h"
#include "analysis/ngrams.h"
#include "count/parallel_pieces.h"
#include "fuzz/well_formed.h"

namespace {

struct results {
  std::vector<cipin::concordance_line> lines;
  std::vector<cipin::collocate_row> near;
  cipin::ranking grams;
};

bool same_lines(const std::vector<cipin::concordance_line>& a,
                const std::vector<cipin::concordance_line>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].offset != b[i].offset || a[i].left != b[i].left || a[i].word != b[i].word ||
        a[i].right != b[i].right || a[i].before != b[i].before || a[i].after != b[i].after) {
      return false;
    }
  }
  return true;
}

results read(const std::vector<std::string>& pieces, const std::string& word, unsigned threads,
             unsigned gram) {
  results r;
  cipin::concordance kwic(5, true, [&](cipin::concordance_line&& l) { r.lines.push_back(l); });
  cipin::collocates near(word, 2, 1);
  cipin::ngrams grams(gram);
  const auto run = [&](const cipin::corpus_cut_options& options, cipin::corpus_reader& reader) {
    cipin::corpus_cut total(options, &reader);
    cipin::parallel_pieces<cipin::corpus_cut> cutter(
        threads, [&] { return cipin::corpus_cut(options); }, 64);
    for (std::string piece : pieces) cutter.add(piece, total);
    cutter.flush(total);
  };
  kwic.start_file(0);
  run({nullptr, word, false, 0}, kwic);
  kwic.end_file();
  near.start_file();
  run({nullptr, word, true, 0}, near);
  near.end_file(true);
  grams.start_file();
  run({nullptr, "", false, gram}, grams);
  grams.end_file(true);
  r.near = near.rank(cipin::association::ll, 1, 0);
  r.grams = grams.rank(0, 1);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned gram = 2 + data[0] % 5;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The word looked at: the text's first corpus token, which occurs at least once.
  std::string word;
  cipin::segmenter seg;
  for (const std::string_view t : seg.segment(text)) {
    if (cipin::is_corpus_token(t)) {
      word = t;
      break;
    }
  }
  if (word.empty()) word = "的";
  std::vector<std::string> pieces(1);
  for (const char c : text) {
    pieces.back().push_back(c);
    if (c == '\n') pieces.emplace_back();
  }
  const results whole = read({text}, word, 1, gram);
  const results one = read(pieces, word, 1, gram);
  const results two = read(pieces, word, 2, gram);
  if (!cipin::fuzzing::well_formed(text)) return 0;
  if (!same_lines(whole.lines, one.lines) || !same_lines(whole.lines, two.lines) ||
      whole.near != one.near || whole.near != two.near || whole.grams != one.grams ||
      whole.grams != two.grams) {
    std::abort();
  }
  std::uint64_t last = 0;
  for (std::size_t i = 0; i < whole.lines.size(); ++i) {
    const cipin::concordance_line& l = whole.lines[i];
    if (l.word != word || cipin::code_points(l.left) > 5 || cipin::code_points(l.right) > 5 ||
        (i > 0 && l.offset <= last)) {
      std::abort();
    }
    last = l.offset;
  }
  return 0;
}
