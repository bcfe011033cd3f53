#include "formats/analysis_formats.h"

#include <array>

#include "formats/aligned_text.h"
#include "formats/diagnostic_lines.h"
#include "formats/json_string.h"
#include "formats/table_writer.h"
#include "model/plain_text.h"

namespace cipin {
namespace {

// The lines of a table for a terminal: `header`, then a row of cells for each of `rows`;
// numbers (every column but the first) aligned to the right.
template <class Rows, class Cells>
std::string aligned_table(std::vector<std::string> header, const Rows& rows, Cells cells) {
  std::vector<std::vector<std::string>> table;
  table.reserve(rows.size() + 1);
  std::vector<bool> right(header.size(), true);
  right[0] = false;
  table.push_back(std::move(header));
  for (const auto& row : rows) table.push_back(cells(row));
  return aligned_rows(table, right);
}

}  // namespace

std::string kwic_start(ranking_format format) {
  if (format == ranking_format::csv) return std::string(kUtf8ByteOrderMark);
  if (format == ranking_format::json) return "[";
  return {};
}

std::string kwic_end(ranking_format format) {
  return format == ranking_format::json ? "]\n" : std::string();
}

std::string kwic_line(const concordance_line& line, std::string_view file_name, std::size_t context,
                      ranking_format format, bool first) {
  std::string out;
  const std::string offset = std::to_string(line.offset);
  if (format == ranking_format::lines) {
    out = pad_left(line.left, 2 * context);
    out.append("  ").append(line.word).append("  ");
    out.append(pad_right(line.right, 2 * context)).append("  ");
    out.append(file_name).append(":").append(offset).push_back('\n');
    return out;
  }
  // The fields in order: their json names, their text, and whether json quotes them.
  const struct {
    std::string_view name, text;
    bool quoted;
  } fields[] = {{"file", file_name, true},
                {"offset", offset, false},
                {"left", line.left, true},
                {"word", line.word, true},
                {"right", line.right, true}};
  if (format == ranking_format::json && !first) out.append(", ");
  if (format == ranking_format::json) out.push_back('{');
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    const auto& f = fields[i];
    if (format == ranking_format::json) {
      out.append(i ? ", \"" : "\"").append(f.name).append("\": ");
      if (f.quoted) {
        append_json_string(out, f.text);
      } else {
        out.append(f.text);
      }
    } else if (format == ranking_format::csv) {
      if (i) out.push_back(',');
      append_csv_field(out, f.text);
    } else {
      if (i) out.push_back('\t');
      out.append(f.text);
    }
  }
  out.append(format == ranking_format::json ? "}" : format == ranking_format::csv ? "\r\n" : "\n");
  return out;
}

std::string format_collocates(const std::vector<collocate_row>& rows, std::string_view measure,
                              ranking_format format) {
  if (format == ranking_format::lines) {
    return aligned_table(
        {"collocate", "O", "f_c", std::string(measure)}, rows, [](const collocate_row& r) {
          return std::vector<std::string>{r.word, std::to_string(r.observed),
                                          std::to_string(r.frequency), double_text(r.score)};
        });
  }
  return format_table(rows, format, true, "collocate", [](const collocate_row& r) {
    return std::array{column{"observed", std::to_string(r.observed)},
                      column{"frequency", std::to_string(r.frequency)},
                      column{"score", double_text(r.score)}};
  });
}

std::string format_keyness(const std::vector<keyness_row>& rows, ranking_format format) {
  if (format == ranking_format::lines) {
    return aligned_table({"word", "a", "b", "G2", "log_ratio"}, rows, [](const keyness_row& r) {
      return std::vector<std::string>{r.word, std::to_string(r.count),
                                      std::to_string(r.reference_count), double_text(r.g2),
                                      double_text(r.log_ratio)};
    });
  }
  return format_table(rows, format, true, "word", [](const keyness_row& r) {
    return std::array{column{"count", std::to_string(r.count)},
                      column{"reference_count", std::to_string(r.reference_count)},
                      column{"g2", double_text(r.g2)},
                      column{"log_ratio", double_text(r.log_ratio)}};
  });
}

std::string format_spread(const std::vector<spread_row>& rows,
                          const std::vector<std::string>& file_names, ranking_format format) {
  std::vector<std::string> header{"word"};
  header.insert(header.end(), file_names.begin(), file_names.end());
  for (const char* name : {"total", "range", "per_million"}) header.emplace_back(name);
  const auto cells = [](const spread_row& r) {
    std::vector<std::string> c{r.word};
    for (const std::uint64_t n : r.per_file) c.push_back(std::to_string(n));
    c.push_back(std::to_string(r.total));
    c.push_back(std::to_string(r.range));
    c.push_back(double_text(r.per_million));
    return c;
  };
  std::string out;
  switch (format) {
    case ranking_format::lines:
      return aligned_table(header, rows, cells);
    case ranking_format::tsv:
    case ranking_format::csv: {
      const bool tsv = format == ranking_format::tsv;
      if (!tsv) out.append(kUtf8ByteOrderMark);
      const auto line = [&](const std::vector<std::string>& fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
          if (i) out.push_back(tsv ? '\t' : ',');
          if (tsv) {
            out.append(fields[i]);
          } else {
            append_csv_field(out, fields[i]);
          }
        }
        out.append(tsv ? "\n" : "\r\n");
      };
      line(header);
      for (const spread_row& r : rows) line(cells(r));
      return out;
    }
    case ranking_format::json:
      out.append("{\"files\": [");
      for (std::size_t i = 0; i < file_names.size(); ++i) {
        if (i) out.append(", ");
        append_json_string(out, file_names[i]);
      }
      out.append("], \"rows\": [");
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const spread_row& r = rows[i];
        out.append(i ? ", {\"word\": " : "{\"word\": ");
        append_json_string(out, r.word);
        out.append(", \"counts\": [");
        for (std::size_t f = 0; f < r.per_file.size(); ++f) {
          if (f) out.append(", ");
          out.append(std::to_string(r.per_file[f]));
        }
        out.append("], \"total\": ").append(std::to_string(r.total));
        out.append(", \"range\": ").append(std::to_string(r.range));
        out.append(", \"per_million\": ").append(double_text(r.per_million)).append("}");
      }
      out.append("]}\n");
      return out;
  }
  return out;
}

std::string format_ranking_per_million(const ranking& top, std::uint64_t counted,
                                       ranking_format format, bool first) {
  if (format == ranking_format::lines) {
    std::string out = diagnostic_lines(top);
    out.push_back('[');
    for (std::size_t i = 0; i < top.size(); ++i) {
      if (i) out.append(", ");
      append_double(out, per_million(top[i].count, counted));
    }
    return out.append("]\n");
  }
  return format_table(top, format, first, "word", [&](const ranking_entry& e) {
    return std::array{column{"count", std::to_string(e.count)},
                      column{"per_million", double_text(per_million(e.count, counted))}};
  });
}

}  // namespace cipin
