#include "cli/commands.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

#include "cli/command_support.h"
#include "cli/word_corpus.h"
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
  static const word_set kNoWords;
  const word_set& stop_words = inputs.stop_words ? *inputs.stop_words : kNoWords;
  const user_words* user = inputs.user;
  const std::size_t last_size = picture_ranking_size(options);
  // Puts `rank()` where `pictured` points, when it points anywhere and the run went through
  // every file; false when memory ran out.
  const auto picture = [&](const counted_files& counted, auto rank) {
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
    // Each file's pieces tagged and paired on the counting threads into a graph of the file.
    textrank_graph total(options.rule, &stop_words, user);
    textrank_graph file_graph(options.rule, &stop_words, user);
    parallel_pieces<textrank_graph> counter(
        options.threads, [&] { return textrank_graph(options.rule, &stop_words, user); });
    std::optional<word_set> converted_stop_words;
    const auto prepare = [&](const std::string& path, std::string_view first_piece) {
      const file_cut cut = cut_of(options, inputs, first_piece, path, err);
      if (cut.converter && !converted_stop_words) {
        converted_stop_words = convert_each(*cut.converter, stop_words);
      }
      const word_set* converted = cut.converter ? &*converted_stop_words : nullptr;
      const auto set = [&](textrank_graph& graph) {
        graph.set_conversion(cut.converter, cut.user, converted);
      };
      counter.for_each_count(set);
      set(file_graph);
    };
    const counted_files counted = count_each_file(
        options.files, options, counter, file_graph, prepare,
        [&](std::size_t, textrank_graph& file) {
          file.end_text();
          total.merge(file);
        },
        [&](bool first) { return format_keywords(total.rank(options.top), options.format, first); },
        out, err);
    return picture(counted, [&] { return total.rank(last_size); }) ? counted.status : 1;
  }
  word_corpus corpus(options, inputs);
  const idf_lookup table_idf = idf_lookup_of(inputs.idf);
  // Once a file was cut converted, a word weighs the idf of its conversion.
  const idf_lookup idf_of = [&](std::span<const std::string_view> words, std::span<double> out) {
    if (!corpus.converted()) return table_idf(words, out);
    std::vector<std::string> converted;
    converted.reserve(words.size());
    for (const std::string_view w : words) converted.push_back(corpus.convert(w));
    const std::vector<std::string_view> views(converted.begin(), converted.end());
    table_idf(views, out);
  };
  const auto counted_words = [&](std::size_t words) {
    return rank_merged(corpus.total(), words, corpus.groups(), corpus.left_out());
  };
  const auto keywords = [&](std::size_t words) {
    return rank_tfidf(corpus.total(), words, idf_of, corpus.left_out());
  };
  const counted_files counted = corpus.count(
      options.files, [](std::size_t, const file_words&) {},
      [&](bool first) {
        if (options.keywords == keyword_method::tfidf) {
          return format_keywords(keywords(options.top), options.format, first);
        }
        if (options.per_million) {
          const std::uint64_t counted =
              merge_words(corpus.total(), corpus.groups(), corpus.left_out()).total;
          return format_ranking_per_million(counted_words(options.top), counted, options.format,
                                            first);
        }
        return format_ranking(counted_words(options.top), options.format, first);
      },
      out, err);
  const bool pictured_well = options.keywords == keyword_method::tfidf
                                 ? picture(counted, [&] { return keywords(last_size); })
                                 : picture(counted, [&] { return counted_words(last_size); });
  return pictured_well ? counted.status : 1;
}

int run_tokens(const cli_options& options, const count_inputs& inputs, std::FILE* out,
               std::FILE* err) {
  constexpr std::size_t kChunk = std::size_t{256} << 10;
  constexpr std::size_t kFlushAt = std::size_t{1} << 16;
  int status = 0;
  segmenter seg(model::builtin(), inputs.user);
  std::string written;
  written.reserve(2 * kFlushAt);
  for (const std::string& path : options.files) {
    try {
      const auto flush_at = [&] {
        if (written.size() >= kFlushAt) {
          std::fwrite(written.data(), 1, written.size(), out);
          written.clear();
        }
      };
      bool first = true;
      const std::string fault =
          read_pieces(path, options.encoding, kChunk, err, [&](const std::string& piece) {
            if (first) {
              const file_cut cut = cut_of(options, inputs, piece, path, err);
              seg.set_conversion(cut.converter, cut.user);
              first = false;
            }
            if (options.mode == cli_mode::tagged) {
              seg.segment_tagged(piece, [&](std::string_view token, std::string_view tag) {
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
          });
      if (!write_checked(out, err, written)) return 1;
      written.clear();
      if (!fault.empty()) {
        complain(err, display_name(path), fault);
        status = 1;
      }
    } catch (const std::bad_alloc&) {
      return out_of_memory(err, "cutting", path);
    }
  }
  return status;
}

}  // namespace cipin
