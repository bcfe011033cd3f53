// analysis_formats: the results of corpus analysis written out: tsv, csv and json as rankings
// are (no header, except the per-file table's, which names its files), and `lines`, the
// default, as columns lined up for a terminal.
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
#include "formats/ranking_formats.h"

namespace cipin {

// Concordance lines are written as they come: kwic_start, then kwic_line for each (`first` for
// the first), then kwic_end. Fields: file, offset, left, word, right.
//   lines  the left context right-aligned to 2 · `context` columns, the word and the right
//          context two spaces apart, then FILE:OFFSET, the words of all lines in one column
//   tsv    file<TAB>offset<TAB>left<TAB>word<TAB>right
//   csv    the same, quoted as RFC 4180 asks, CRLF line ends, a byte-order mark first
//   json   one array of {"file", "offset", "left", "word", "right"}, one line
std::string kwic_start(ranking_format format);
std::string kwic_line(const concordance_line& line, std::string_view file_name, std::size_t context,
                      ranking_format format, bool first);
std::string kwic_end(ranking_format format);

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

// format_ranking_per_million: format_ranking with each word's count per million of
// `counted` words after its count (lines: a fourth line, the list of them).
std::string format_ranking_per_million(const ranking& top, std::uint64_t counted,
                                       ranking_format format, bool first);

}  // namespace cipin
