// ranking_formats: a ranking written as a table that other programs read: tab-separated lines,
// CSV for spreadsheets, or JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "count/keywords.h"
#include "count/ranking.h"

namespace cipin {

enum class ranking_format { lines, tsv, csv, json };

// parse_ranking_format: the format called `name` ("lines", "tsv", "csv", "json"), or nullopt.
std::optional<ranking_format> parse_ranking_format(std::string_view name);

// format_ranking: `top` in `format`; `first` tells whether it is the first table of the output.
//   lines  the three diagnostic lines (diagnostic_lines.h)
//   tsv    "word<TAB>count" a line, in rank order
//   csv    "word,count" a line
//   json   one line: [{"word": "...", "count": N}, ...]
// laid out as table_writer.h says. Throws std::bad_alloc.
std::string format_ranking(const ranking& top, ranking_format format, bool first);

// format_ranking_per_million: format_ranking with each word's count per million of `counted`
// words after its count (lines: a fourth line, the list of them; json: "per_million").
std::string format_ranking_per_million(const ranking& top, std::uint64_t counted,
                                       ranking_format format, bool first);

// format_keywords: `top` in `format`, each row a word, its weight and its count:
//   lines  [('word', weight), ...], then the words and the counts as format_ranking writes them
//   tsv    "word<TAB>weight<TAB>count" a line; csv "word,weight,count" a line, as above
//   json   one line: [{"word": "...", "weight": W, "count": N}, ...]
// Weights are written as Python's repr writes a float: the shortest digits that read back to the
// same double. Throws std::bad_alloc.
std::string format_keywords(const keyword_ranking& top, ranking_format format, bool first);

// append_double: appends `value` (finite) as Python's repr writes it: "0.5", "1.0", "1e-05",
// "1.8867900673428573".
void append_double(std::string& out, double value);

// append_csv_field: appends `field` as one CSV field: as it is, or between double quotes (with
// each double quote doubled) when it holds a comma, a double quote, CR or LF.
void append_csv_field(std::string& out, std::string_view field);

}  // namespace cipin
