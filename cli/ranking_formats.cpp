/*
 * Renders a ranking as text in one of four formats, and maps a format's name to its value. Each
 * call returns one whole table, so a caller that writes several to the same output passes a false
 * first for the later ones, and TSV and CSV then separate them with an empty line. JSON gives one
 * array on its own line for each table.
 */
#include "cli/ranking_formats.h"

#include "cli/json_string.h"
#include "counting/diagnostic_lines.h"

namespace cipin {

std::optional<ranking_format> parse_ranking_format(std::string_view name) {
  if (name == "lines") return ranking_format::lines;
  if (name == "tsv") return ranking_format::tsv;
  if (name == "csv") return ranking_format::csv;
  if (name == "json") return ranking_format::json;
  return std::nullopt;
}

void append_csv_field(std::string& out, std::string_view field) {
  // A field is quoted only when it holds a comma, quote, CR or LF, with inner quotes doubled: a"b
  // comes out as "a""b".
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

std::string format_ranking(const ranking& top, ranking_format format, bool first) {
  std::string out;
  switch (format) {
    case ranking_format::lines:
      return diagnostic_lines(top);
    case ranking_format::tsv:
      if (!first) out += "\n";
      for (const ranking_entry& e : top) {
        out.append(e.word).append("\t").append(std::to_string(e.count)).append("\n");
      }
      return out;
    case ranking_format::csv:
      // The byte order mark may stand only at the head of the output; before a later table it
      // would become part of its first word.
      out += first ? "\xEF\xBB\xBF" : "\r\n";
      for (const ranking_entry& e : top) {
        append_csv_field(out, e.word);
        out.append(",").append(std::to_string(e.count)).append("\r\n");
      }
      return out;
    case ranking_format::json:
      out += "[";
      for (std::size_t i = 0; i < top.size(); ++i) {
        out += i ? ", {\"word\": " : "{\"word\": ";
        append_json_string(out, top[i].word);
        out.append(", \"count\": ").append(std::to_string(top[i].count)).append("}");
      }
      out += "]\n";
      return out;
  }
  return out;
}

}  // namespace cipin
