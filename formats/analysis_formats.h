// analysis_formats: the results of corpus analysis written out: tsv, csv and json as every table
// is (table_writer.h; no header, except the per-file table's, which names its files), and
// `lines`, the default, as columns lined up for a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "analysis/collocates.h"
#include "analysis/concordance.h"
#include "analysis/file_spread.h"
#include "analysis/keyness.h"
#include "analysis/new_words.h"
#include "formats/ranking_formats.h"
#include "formats/table_writer.h"

namespace cipin {

// kwic_writer: concordance lines written as they come: start(), then line() for each, then
// end(). Fields: file, offset, left, word, right.
//   lines  the left context right-aligned to 2 · `context` columns, the word and the right
//          context two spaces apart, then FILE:OFFSET, the words of all lines in one column
//   tsv, csv, json  a table (table_writer.h) of the five fields, json's named "file",
//          "offset", "left", "word" and "right"
class kwic_writer {
 public:
  kwic_writer(std::size_t context, ranking_format format);
  std::string start() const;
  std::string end() const;
  // line: appends `line`, found in the file called `file_name`, to `out`. Throws std::bad_alloc.
  void line(std::string& out, const concordance_line& line, std::string_view file_name);

 private:
  std::size_t context_;
  ranking_format format_;
  table_writer table_;
};

// format_collocates: collocate, O, f_c, score (json: "collocate", "observed", "frequency",
// "score"); lines has a header naming the measure.
std::string format_collocates(const std::vector<collocate_row>& rows, std::string_view measure,
                              ranking_format format);

// format_keyness: word, a, b, G², log ratio (json: "word", "count", "reference_count", "g2",
// "log_ratio").
std::string format_keyness(const std::vector<keyness_row>& rows, ranking_format format);

// format_spread: word, a count per file, total, range, per million, after a header row naming
// the files (json: {"files": [...], "rows": [{"word", "counts": [...], "total", "range",
// "per_million"}, ...]}).
std::string format_spread(const std::vector<spread_row>& rows,
                          const std::vector<std::string>& file_names, ranking_format format);

// format_new_words: word, count, cohesion, left variety, right variety, likeness, score (json:
// "word", "count", "cohesion", "left_variety", "right_variety", "likeness", "score").
std::string format_new_words(const std::vector<new_word>& rows, ranking_format format);

// format_dictionary_lines: "word frequency" a line, each row's word with the frequency of the
// same place of `frequencies`, as a user dictionary is read.
std::string format_dictionary_lines(const std::vector<new_word>& rows,
                                    std::span<const std::uint64_t> frequencies);

}  // namespace cipin
