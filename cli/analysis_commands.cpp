// The corpus analyses of cipin-cli: concordances, collocates and n-grams read from the corpus
// tokens of each file; keyness and the per-file table from its word counts.
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "analysis/collocates.h"
#include "analysis/concordance.h"
#include "analysis/corpus_cut.h"
#include "analysis/file_spread.h"
#include "analysis/keyness.h"
#include "analysis/ngrams.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/tally_files.h"
#include "formats/analysis_formats.h"
#include "formats/ranking_formats.h"

namespace cipin {
namespace {

// What is written is flushed to standard output once it passes this.
constexpr std::size_t kFlushAt = std::size_t{1} << 16;

}  // namespace

// Runs the three modes that read tokens in text order. One of kwic, near and grams is made and fed
// through total, file after file. N-grams are ranked after each good file, collocates once over
// all files at the end, and concordance lines go out as they are found unless they must be sorted
// first. A bad file makes the status 1 but the remaining files are still read.
int run_corpus(const cli_options& options, const count_inputs& inputs, std::FILE* out,
               std::FILE* err) {
  corpus_cut_options cut;
  cut.dictionary = &inputs.choice.dictionary();
  if (options.mode == cli_mode::kwic || options.mode == cli_mode::collocates)
    cut.hit = options.node;
  // The cut is asked for no more than the mode needs: node for concordances and collocates,
  // interning for collocates alone, and a gram length of 0 outside n-grams.
  cut.intern = options.mode == cli_mode::collocates;
  cut.gram = options.mode == cli_mode::ngrams ? options.gram : 0;

  std::string written;  // what waits to be written
  std::vector<std::string> names;
  std::size_t file = 0;
  kwic_writer lines(options.context, options.format);
  std::vector<concordance_line> sorted;  // the lines, when they are sorted
  const auto take_line = [&](concordance_line&& line) {
    // A sorted concordance can't print anything until the last file is read, so its lines are held
    // in memory. In position order they are formatted at once and written holds little more than
    // 64 KiB.
    if (options.sort != kwic_sort::position) {
      sorted.push_back(std::move(line));
      return;
    }
    lines.line(written, line, names[line.file]);
    if (written.size() >= kFlushAt) {
      // The result isn't checked here. A failed write leaves the stream's error flag set, and the
      // write_checked call that follows the file finds it.
      std::fwrite(written.data(), 1, written.size(), out);
      written.clear();
    }
  };
  // reader points into whichever of these is filled, so they are declared before total, which uses
  // that pointer, and must not be emplaced again while it lives.
  std::optional<concordance> kwic;
  std::optional<collocates> near;
  std::optional<ngrams> grams;
  corpus_reader* reader = nullptr;
  switch (options.mode) {
    case cli_mode::kwic:
      reader = &kwic.emplace(options.context, options.sort != kwic_sort::position, take_line);
      written = lines.start();
      break;
    case cli_mode::collocates:
      reader = &near.emplace(options.node, options.span_left, options.span_right);
      break;
    default:
      reader = &grams.emplace(options.gram);
      break;
  }
  const auto start_file = [&] {
    if (kwic) kwic->start_file(file);
    if (near) near->start_file();
    if (grams) grams->start_file();
  };
  // Only collocates and n-grams are told whether to keep the file. Concordance lines may already
  // have been printed, so they can't be taken back.
  const auto end_file = [&](bool keep) {
    if (kwic) kwic->end_file();
    if (near) near->end_file(keep);
    if (grams) grams->end_file(keep);
  };

  corpus_cut total(cut, reader);
  // The cuts made for the threads share the options but get no reader; only total has one.
  parallel_pieces<corpus_cut> cutter(
      options.threads, [&] { return corpus_cut(cut); }, kCorpusPiece);
  int status = 0;
  bool first_table = true;
  for (; file < options.files.size(); ++file) {
    const std::string& path = options.files[file];
    // The name goes in before the file is started, because take_line looks it up by line.file
    // while the file is still being read. Bad files get a name too, so indexes match
    // options.files.
    names.push_back(display_name(path));
    try {
      start_file();
      // The concordance lines of the text before a fault stand, the same on any number of
      // threads; the fault's file adds nothing else.
      const std::string fault =
          count_file(path, options, inputs.choice, cutter, total, cut_as<corpus_cut>, err).fault;
      if (!fault.empty()) {
        end_file(false);
        // The lines found before the fault go out ahead of the report, which keeps the two in
        // order when both streams end up in one place.
        if (!write_checked(out, err, written)) return 1;
        written.clear();
        complain(err, names.back(), fault);
        status = 1;
        continue;
      }
      end_file(true);
      if (grams) {
        written += format_ranking(grams->rank(options.top, options.min_count), options.format,
                                  first_table);
        // Cleared only after a table is made: if the first file is bad and the second good, the
        // second still counts as the first table.
        first_table = false;
      }
      if (!write_checked(out, err, written)) return 1;
      written.clear();
    } catch (const std::bad_alloc&) {
      cutter.discard();
      return out_of_memory(err, "reading", path);
    }
  }
  try {
    if (kwic) {
      if (options.sort != kwic_sort::position) {
        std::sort(sorted.begin(), sorted.end(),
                  options.sort == kwic_sort::left ? by_left : by_right);
        for (const concordance_line& line : sorted) lines.line(written, line, names[line.file]);
      }
      written += lines.end();
    }
    if (near) {
      written += format_collocates(near->rank(options.measure, options.min_count, options.top),
                                   association_name(options.measure), options.format);
    }
  } catch (const std::bad_alloc&) {
    std::fputs("cipin-cli: out of memory while ranking\n", err);
    return 1;
  }
  // For n-grams written is empty by now, but the call still notices a stream that has failed.
  if (!write_checked(out, err, written)) return 1;
  return status;
}

// Counts the text first, then the reference, and ranks the text's words by their counts on both
// sides. The order matters: whether words must be converted is known only once the counting is
// done.
int run_keyness(const cli_options& options, const count_inputs& inputs, std::FILE* out,
                std::FILE* err) {
  const auto nothing = [](bool) { return std::string(); };
  const auto no_note = [](std::size_t, const text_words&) {};
  std::optional<text_tally> text = make_tally(options, inputs, err);
  if (!text) return 2;
  const counted_files counted =
      count_files(*text, options.files, options, false, no_note, nothing, out, err);
  if (!counted.whole) return counted.status;
  int status = counted.status;
  try {
    // Once either side was cut converted, the two meet by conversion: a traditional text is
    // weighed against a simplified reference, and the other way round.
    std::optional<text_tally> reference_files;
    std::optional<dictionary_reference> dictionary;
    std::unordered_map<std::string, std::uint64_t> reference_count;
    std::uint64_t reference_total = 0;
    const script_converter* converter = nullptr;
    // Reads converter at each call, so it must be set before the first lookup or insertion. While
    // it is null, words are compared as they stand.
    const auto key = [&](std::string_view word) {
      return converter ? converter->convert_word(word) : std::string(word);
    };
    if (options.builtin_reference) {
      dictionary.emplace(options.rule, text->rules().merge, text->rules().stop_words);
      reference_total = dictionary->total();
      if (text->converted()) converter = inputs.choice.rules_converter();
    } else {
      reference_files = make_tally(options, inputs, err);
      const counted_files read = count_files(*reference_files, options.reference_files, options,
                                             false, no_note, nothing, out, err);
      if (!read.whole) return read.status;
      // The worse status wins: a text read well (0) with one bad reference file (1) gives 1,
      // though the table is still written.
      status = std::max(status, read.status);
      const merged_words reference = reference_files->counted();
      reference_total = reference.total;
      if (text->converted() || reference_files->converted()) {
        converter = inputs.choice.rules_converter();
      }
      // Adds rather than assigns, since two words may convert to one key: rows of 3 and 4 then
      // make 7.
      for (const ranking_entry& e : reference.rows) reference_count[key(e.word)] += e.count;
    }
    // Also reached when no reference file could be read, as the total is then 0.
    if (reference_total == 0) {
      std::fputs(options.builtin_reference
                     ? "cipin-cli: the reference holds no word to weigh against\n"
                     : "cipin-cli: the reference files hold no word to weigh against\n",
                 err);
      return 1;
    }
    const merged_words words = text->counted();
    const std::vector<keyness_row> rows = rank_keyness(
        words,
        [&](std::string_view word) -> std::uint64_t {
          if (dictionary) return dictionary->count(key(word));
          const auto it = reference_count.find(key(word));
          // A word the reference lacks counts 0 and is still passed to the ranking.
          return it == reference_count.end() ? 0 : it->second;
        },
        reference_total, options.min_count, options.top);
    if (!write_checked(out, err, format_keyness(rows, options.format))) return 1;
  } catch (const std::bad_alloc&) {
    std::fputs("cipin-cli: out of memory while counting the reference\n", err);
    return 1;
  }
  return status;
}

// Counts all files into one corpus tally while keeping each file's own words, then sets them side
// by side in a single table written at the end.
int run_by_file(const cli_options& options, const count_inputs& inputs, std::FILE* out,
                std::FILE* err) {
  std::optional<text_tally> corpus = make_tally(options, inputs, err);
  if (!corpus) return 2;
  // Sized up front so each file's words land at its place in options.files. A slot that is never
  // filled stays empty, and files and names keep the same indexes.
  std::vector<text_words> files(options.files.size());
  const counted_files counted = count_files(
      *corpus, options.files, options, true,
      [&](std::size_t index, text_words&& words) { files[index] = std::move(words); },
      [](bool) { return std::string(); }, out, err);
  if (!counted.whole) return counted.status;
  try {
    std::vector<std::string> names;
    for (const std::string& path : options.files) names.push_back(display_name(path));
    const std::string table =
        format_spread(spread_table(corpus->counted(), files, options.top), names, options.format);
    if (!write_checked(out, err, table)) return 1;
  } catch (const std::bad_alloc&) {
    std::fputs("cipin-cli: out of memory while ranking\n", err);
    return 1;
  }
  // May be 1 even after a complete table, when some file was bad.
  return counted.status;
}

}  // namespace cipin
