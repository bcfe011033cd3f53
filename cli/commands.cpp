#include "cli/commands.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

#include "count/converted_rules.h"
#include "count/parallel_pieces.h"
#include "count/word_counts.h"
#include "formats/json_string.h"
#include "formats/ranking_formats.h"
#include "segment/script.h"
#include "segment/segmenter.h"
#include "text_io/text_input.h"

namespace cipin {
namespace {

void complain(std::FILE* err, const std::string& name, std::string_view what) {
  std::string line = "cipin-cli: ";
  line.append(name).append(": ").append(what).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), err);
}

// Writes `text` and flushes; false when `out` did not take it (reported).
bool write_checked(std::FILE* out, std::FILE* err, std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out);
  if (std::fflush(out) == 0 && !std::ferror(out)) return true;
  const std::string line =
      std::string("cipin-cli: standard output: ") + std::strerror(errno) + "\n";
  std::fwrite(line.data(), 1, line.size(), err);
  return false;
}

int out_of_memory(std::FILE* err, std::string_view doing, const std::string& path) {
  const std::string line =
      "cipin-cli: out of memory while " + std::string(doing) + " " + display_name(path) + "\n";
  std::fwrite(line.data(), 1, line.size(), err);
  return 1;
}

// Reports the input's warning, once, when it has one.
void warn_once(const text_input& input, const std::string& path, bool& warned, std::FILE* err) {
  if (warned || input.warning().empty()) return;
  complain(err, display_name(path), "warning: " + input.warning());
  warned = true;
}

// read_pieces: reads the file at `path` a piece of about `chunk` bytes at a time, calling
// `take(piece)` with each (it may keep the piece's memory, leaving an empty string); a warning
// about the file goes to `err` at once. "" or what went wrong: the file's error, or the input's
// fault after the pieces before it.
template <class Take>
std::string read_pieces(const std::string& path, const std::string& encoding, std::size_t chunk,
                        std::FILE* err, Take take) {
  file_source file(path);
  if (!file.error().empty()) return file.error();
  text_input input(file, encoding, chunk);
  std::string piece;
  bool warned = false;
  text_input::status status;
  while ((status = input.next(piece)) == text_input::status::piece) {
    warn_once(input, path, warned, err);
    take(piece);
  }
  return status == text_input::status::fault ? input.fault() : std::string();
}

// How a file is cut: by `converter` (null: as it stands), with `user`'s words.
struct file_cut {
  const script_converter* converter;
  const user_words* user;
};

// cut_of: how the file at `path` is cut: in the script asked for, or under auto in the one its
// first piece shows; converted, with the converted user words, unless that is simplified. A file
// cut converted is reported on `err`.
file_cut cut_of(const cli_options& options, const count_inputs& inputs,
                std::string_view first_piece, const std::string& path, std::FILE* err) {
  const script s =
      options.text_script == script::automatic ? detect_script(first_piece) : options.text_script;
  if (s == script::simplified) return {nullptr, inputs.user};
  complain(err, display_name(path),
           "cut as " + std::string(script_description(s)) + " (OpenCC " +
               std::string(conversion_of(s)) + ")");
  return {converter_chosen(options.text_script), inputs.converted_user};
}

// Counts the file at `path` into `counts`, piece by piece, after `prepare(first_piece)` has set
// how its pieces are counted; "" or what went wrong (the counts then hold an unknown part of it).
template <class Counts, class Prepare>
std::string count_file(const std::string& path, const std::string& encoding,
                       parallel_pieces<Counts>& counter, Counts& counts, Prepare prepare,
                       std::FILE* err) {
  bool first = true;
  // add hands back the memory of an earlier piece.
  std::string fault =
      read_pieces(path, encoding, counter.piece_size(), err, [&](std::string& piece) {
        if (first) prepare(path, std::string_view(piece));
        first = false;
        counter.add(piece, counts);
      });
  if (fault.empty()) counter.flush(counts);
  return fault;
}

// How counting the files ended: its exit status, and whether it went through every file.
struct counted_files {
  int status = 0;
  bool whole = true;
};

// count_each_file: counts each file of `options` into `file_counts` with `counter`, after
// `prepare(path, first_piece)` has set how; a file read well is joined to the total by
// `join(file_counts)`, and `table(first)` is written after it; a bad one is reported and adds
// nothing. Out of memory, or standard output failing, ends the run: the total may then hold
// part of a file.
template <class Counts, class Prepare, class Join, class Table>
counted_files count_each_file(const cli_options& options, parallel_pieces<Counts>& counter,
                              Counts& file_counts, Prepare prepare, Join join, Table table,
                              std::FILE* out, std::FILE* err) {
  int status = 0;
  bool first = true;
  for (const std::string& path : options.files) {
    try {
      // A file's words join the total only once it has all been read well.
      file_counts.clear();
      if (std::string fault =
              count_file(path, options.encoding, counter, file_counts, prepare, err);
          !fault.empty()) {
        counter.discard();  // pieces read before the fault must not join the next file
        complain(err, display_name(path), fault);
        status = 1;
        continue;
      }
      join(file_counts);
      if (!write_checked(out, err, table(first))) return {1, false};
      first = false;
    } catch (const std::bad_alloc&) {
      return {out_of_memory(err, "counting", path), false};
    }
  }
  return {status, true};
}

}  // namespace

std::string display_name(const std::string& path) { return path == "-" ? "standard input" : path; }

int run_count(const cli_options& options, const count_inputs& inputs, std::FILE* out,
              std::FILE* err, std::optional<std::vector<picture_word>>* pictured) {
  static const word_set kNoWords;
  static const merge_table kNoGroups;
  const word_set& stop_words = inputs.stop_words ? *inputs.stop_words : kNoWords;
  const merge_table& merge = inputs.merge ? *inputs.merge : kNoGroups;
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
        options, counter, file_graph, prepare,
        [&](textrank_graph& file) {
          file.end_text();
          total.merge(file);
        },
        [&](bool first) { return format_keywords(total.rank(options.top), options.format, first); },
        out, err);
    return picture(counted, [&] { return total.rank(last_size); }) ? counted.status : 1;
  }
  word_counts total(model::builtin(), user, options.rule);
  word_counts file_counts(model::builtin(), user, options.rule);
  parallel_counts counter(options.threads, user, options.rule);
  const idf_lookup table_idf = idf_lookup_of(inputs.idf);
  // Once a file was cut converted, stop words and groups hold by conversion, and a word weighs
  // the idf of its conversion.
  std::optional<converted_rules> rules;
  const idf_lookup idf_of = [&](std::span<const std::string_view> words, std::span<double> out) {
    if (!rules) return table_idf(words, out);
    std::vector<std::string> converted;
    converted.reserve(words.size());
    for (const std::string_view w : words) converted.push_back(rules->convert(w));
    const std::vector<std::string_view> views(converted.begin(), converted.end());
    table_idf(views, out);
  };
  const auto counted_words = [&](std::size_t words) {
    const word_set& left_out = rules ? rules->left_out() : stop_words;
    const merge_table& groups = rules ? rules->merge() : merge;
    return rank_merged(total, words, groups, left_out);
  };
  const auto prepare = [&](const std::string& path, std::string_view first_piece) {
    const file_cut cut = cut_of(options, inputs, first_piece, path, err);
    if (cut.converter && !rules) rules.emplace(*cut.converter, stop_words, merge);
    const auto set = [&](word_counts& counts) { counts.set_conversion(cut.converter, cut.user); };
    counter.for_each_count(set);
    set(file_counts);
  };
  const counted_files counted = count_each_file(
      options, counter, file_counts, prepare,
      [&](word_counts& file) {
        total.merge(file);
        if (rules) rules->update(total);
      },
      [&](bool first) {
        if (options.keywords == keyword_method::tfidf) {
          return format_keywords(
              rank_tfidf(total, options.top, idf_of, rules ? rules->left_out() : stop_words),
              options.format, first);
        }
        return format_ranking(counted_words(options.top), options.format, first);
      },
      out, err);
  const bool pictured_well =
      options.keywords == keyword_method::tfidf
          ? picture(counted,
                    [&] {
                      return rank_tfidf(total, last_size, idf_of,
                                        rules ? rules->left_out() : stop_words);
                    })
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
