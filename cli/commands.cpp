/*
 * Ranks words or keywords over a list of files, and writes out the tokens of files as JSON lines.
 * run_count hands the file loop to a shared counting helper and supplies callbacks that set up the
 * cut, add a finished file to the running total and format the ranking; TextRank works on graphs,
 * the other rankings on one tally. run_tokens drives a single segmenter over the files in turn and
 * gathers its lines in one buffer. In both, the returned exit status is what tells the caller that
 * something failed, since the reports go to err.
 */
#include "cli/commands.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

#include "cli/command_support.h"
#include "cli/tally_files.h"
#include "count/converted_rules.h"
#include "count/parallel_pieces.h"
#include "count/word_counts.h"
#include "formats/analysis_formats.h"
#include "formats/json_string.h"
#include "formats/ranking_formats.h"
#include "segment/script.h"
#include "segment/segmenter.h"
#include "text_io/text_input.h"

namespace cipin {
std::string display_name(const std::string& path) { return path == "-" ? "standard input" : path; }

int run_count(const cli_options& options, const count_inputs& inputs, std::FILE* out,
              std::FILE* err, std::optional<std::vector<picture_word>>* pictured) {
  const std::size_t last_size = picture_ranking_size(options);
  // Puts `rank()` where `pictured` points, when it points anywhere and the run went through
  // every file; false when memory ran out.
  const auto picture = [&](const counted_files& counted, auto rank) {
    // A run that was cut short counts as success here: its own status already carries the failure,
    // and pictured stays empty so that nothing is drawn from half a total.
    if (!pictured || !counted.whole) return true;
    try {
      *pictured = picture_words(rank());
      return true;
    } catch (const std::bad_alloc&) {
      std::fputs("cipin-cli: out of memory while ranking the words to draw\n", err);
      return false;
    }
  };
  if (options.keywords == keyword_method::textrank) {
    // Static, so that the graphs below can hold a pointer to it; binding the reference to either
    // set copies neither.
    static const word_set kNoWords;
    const word_set& stop_words = inputs.stop_words ? *inputs.stop_words : kNoWords;
    // Each file's pieces tagged and paired on the counting threads into a graph of the file.
    const model& dictionary = inputs.choice.dictionary();
    textrank_graph total(options.rule, &stop_words, nullptr, dictionary);
    textrank_graph file_graph(options.rule, &stop_words, nullptr, dictionary);
    parallel_pieces<textrank_graph> counter(options.threads, [&] {
      return textrank_graph(options.rule, &stop_words, nullptr, dictionary);
    });
    std::optional<word_set> converted_stop_words;
    const auto set = [&](textrank_graph& graph, const text_cut& how) {
      if (how.converted() && !converted_stop_words) {
        converted_stop_words = convert_each(*how.converter, stop_words);
      }
      graph.set_conversion(how.converter, how.user,
                           how.converted() ? &*converted_stop_words : nullptr, how.kept);
    };
    const counted_files counted = count_each_file(
        options.files, options, inputs.choice, counter, file_graph, set,
        [&](std::size_t, textrank_graph& file, const text_cut&) {
          // The file's text is closed before the merge, so that its last words are not paired with
          // those of the next file.
          file.end_text();
          total.merge(file);
        },
        [&](bool first) { return format_keywords(total.rank(options.top), options.format, first); },
        out, err);
    // The total is ranked a second time because the pictures may need more words than options.top
    // prints. Running out of memory here gives 1 even when the files themselves went well.
    return picture(counted, [&] { return total.rank(last_size); }) ? counted.status : 1;
  }
  std::optional<text_tally> made = make_tally(options, inputs, err);
  if (!made) return 2;
  text_tally& tally = *made;
  const idf_lookup idf = idf_lookup_of(inputs.idf);
  const auto ranked = [&](std::size_t words) { return tally.top(words); };
  const auto keywords = [&](std::size_t words) { return tally.keywords(words, idf); };
  const counted_files counted = count_files(
      tally, options.files, options, false, [](std::size_t, const text_words&) {},
      [&](bool first) {
        if (options.keywords == keyword_method::tfidf) {
          return format_keywords(keywords(options.top), options.format, first);
        }
        if (options.per_million) {
          // The rate is taken over the tally's whole total and not over the rows printed, so a
          // word's figure does not change with --top.
          return format_ranking_per_million(ranked(options.top), tally.counted().total,
                                            options.format, first);
        }
        return format_ranking(ranked(options.top), options.format, first);
      },
      out, err);
  const bool pictured_well = options.keywords == keyword_method::tfidf
                                 ? picture(counted, [&] { return keywords(last_size); })
                                 : picture(counted, [&] { return ranked(last_size); });
  return pictured_well ? counted.status : 1;
}

int run_tokens(const cli_options& options, const count_inputs& inputs, std::FILE* out,
               std::FILE* err) {
  constexpr std::size_t kChunk = std::size_t{256} << 10;
  constexpr std::size_t kFlushAt = std::size_t{1} << 16;
  int status = 0;
  segmenter seg(inputs.choice.dictionary());
  std::string written;
  // Lines are appended to fewer than 65,536 bytes, so twice that leaves room for one more line of
  // about 64 KiB before the buffer must grow.
  written.reserve(2 * kFlushAt);
  const auto flush_at = [&] {
    if (written.size() >= kFlushAt) {
      std::fwrite(written.data(), 1, written.size(), out);
      written.clear();
    }
  };
  const auto write_tokens = [&](const std::string& piece) {
    if (options.mode == cli_mode::tagged) {
      seg.segment_tagged(piece, [&](std::string_view token, std::string_view tag) {
        // Leaves the callback only: this token is skipped and the cut goes on with the next one.
        if (!options.rule.tags.empty() && !options.rule.tag_matches(tag)) return;
        written.push_back('[');
        append_json_string(written, token);
        written.append(", ");
        append_json_string(written, tag);
        written.append("]\n");
        flush_at();
      });
    } else {
      seg.segment(piece, [&](std::string_view token) {
        append_json_string(written, token);
        written.push_back('\n');
        flush_at();
      });
    }
  };
  for (const std::string& path : options.files) {
    try {
      const counted_text cut = read_file(
          path, options, kChunk,
          [&](text_input& input, auto reported) {
            return read_text(
                input, inputs.choice,
                [&](const text_cut& how) {
                  // One segmenter serves all the files, so the cut chosen for this text is handed
                  // to it here.
                  cut_as(seg, how);
                  reported(how);
                },
                write_tokens);
          },
          err);
      // The rest of the buffer goes out before any fault is reported, so the tokens ahead of the
      // fault come first. A failed write ends the run, as later files would go to the same output.
      if (!write_checked(out, err, written)) return 1;
      written.clear();
      if (!cut.fault.empty()) {
        complain(err, display_name(path), cut.fault);
        status = 1;
      }
    } catch (const std::bad_alloc&) {
      return out_of_memory(err, "cutting", path);
    }
  }
  return status;
}

}  // namespace cipin
