// New words of any text: counted whole, or in pieces (cut after each line end, on one thread and
// on two), with the table pruned or not, the counts are the same bytes; two files counted apart
// and merged are the two counted together; a total read back from its bytes is itself; the
// ranking is in order, of strings of two characters or more seen often enough. The input's own
// bytes, read as a total, and a total's bytes with one changed or cut short, are refused or
// ranked, never a crash. Text that is not UTF-8 (which no reader hands over) is counted too,
// for crashes only.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/corpus_cut.h"
#include "analysis/new_words.h"
#include "count/parallel_pieces.h"
#include "fuzz/well_formed.h"

namespace {

struct shape {
  unsigned max_length;
  std::size_t max_grams;
};

// counted: each of `files` as a file, its pieces cut after every line end when `in_lines`.
cipin::new_word_counts counted(const std::vector<std::string_view>& files, const shape& s,
                               unsigned threads, bool in_lines) {
  cipin::new_word_counts counts(s.max_length, s.max_grams);
  const cipin::corpus_cut_options options = cipin::new_word_counts::cut_options();
  cipin::corpus_cut total(options, &counts);
  cipin::parallel_pieces<cipin::corpus_cut> cutter(
      threads, [&] { return cipin::corpus_cut(options); }, 64);
  for (const std::string_view text : files) {
    counts.start_file();
    std::string piece;
    for (const char c : text) {
      piece.push_back(c);
      if (in_lines && c == '\n') cutter.add(piece, total);
    }
    if (!piece.empty()) cutter.add(piece, total);
    cutter.flush(total);
    counts.end_file(true);
  }
  return counts;
}

void check_ranking(const cipin::new_word_counts& counts, const cipin::new_word_judge& judge) {
  const std::vector<cipin::new_word> rows =
      rank_new_words(counts, judge, {.top = 0, .min_count = 2});
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const cipin::new_word& w = rows[i];
    if (w.count < 2 || cipin::code_points(w.word) < 2 || !std::isfinite(w.score) || w.score < 0 ||
        (i > 0 && w.score > rows[i - 1].score)) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const shape s{2 + data[0] % 7u, (data[0] & 0x80) != 0 ? std::size_t{24} : std::size_t{1} << 16};
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const cipin::cut_choice choice;
  const cipin::new_word_judge judge = cipin::dictionary_judge(choice, nullptr);

  try {
    check_ranking(cipin::new_word_counts::deserialize(
                      std::string_view(reinterpret_cast<const char*>(data), size)),
                  judge);
  } catch (const std::invalid_argument&) {
  }

  const cipin::new_word_counts whole = counted({text}, s, 1, false);
  const cipin::new_word_counts one = counted({text}, s, 1, true);
  const cipin::new_word_counts two = counted({text}, s, 2, true);
  check_ranking(whole, judge);
  const std::string bytes = whole.serialize();
  // The total's own bytes with one of them changed, or cut short where the input's first byte
  // says: refused or read, never a crash.
  if (!bytes.empty()) {
    std::string changed = bytes;
    const std::size_t at = (data[0] * 2654435761u + size) % changed.size();
    if ((data[0] & 1) != 0) {
      changed[at] = static_cast<char>(changed[at] ^ (1 << (data[0] >> 5)));
    } else {
      changed.resize(at);
    }
    try {
      check_ranking(cipin::new_word_counts::deserialize(changed), judge);
    } catch (const std::invalid_argument&) {
    }
  }
  if (!cipin::fuzzing::well_formed(text)) return 0;
  if (one.serialize() != bytes || two.serialize() != bytes ||
      cipin::new_word_counts::deserialize(bytes).serialize() != bytes) {
    std::abort();
  }

  // Two files: cut at the middle line end, counted together and apart (merge holds where nothing
  // was pruned).
  const std::size_t middle = text.find('\n', text.size() / 2);
  if (middle == std::string_view::npos) return 0;
  const std::vector<std::string_view> files = {text.substr(0, middle + 1), text.substr(middle + 1)};
  const cipin::new_word_counts together = counted(files, s, 2, true);
  cipin::new_word_counts apart = counted({files[0]}, s, 1, true);
  const cipin::new_word_counts second = counted({files[1]}, s, 1, false);
  if (together.pruned_below() == 0 && apart.pruned_below() == 0 && second.pruned_below() == 0) {
    apart.merge(second);
    if (apart.pruned_below() == 0 && apart.serialize() != together.serialize()) std::abort();
  }
  return 0;
}
