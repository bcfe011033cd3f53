// table_writer: the tsv, csv and json layout that every table of the command line shares: the
// word first, then columns already written as text.
#pragma once

#include <string>
#include <string_view>

#include "formats/json_string.h"
#include "formats/ranking_formats.h"
#include "model/plain_text.h"

namespace cipin {

// A column after the word: its JSON name and its text.
struct column {
  std::string_view name;
  std::string text;
};

// format_table: the tsv, csv and json tables of `rows`, each its word (named `first_name` in
// json) and the columns `columns(row)` gives; nothing for lines. Throws std::bad_alloc.
template <class Rows, class Columns>
std::string format_table(const Rows& rows, ranking_format format, bool first,
                         std::string_view first_name, Columns columns) {
  std::string out;
  switch (format) {
    case ranking_format::tsv:
      if (!first) out += "\n";
      for (const auto& row : rows) {
        out.append(row.word);
        for (const column& c : columns(row)) out.append("\t").append(c.text);
        out.append("\n");
      }
      return out;
    case ranking_format::csv:
      out += first ? kUtf8ByteOrderMark : "\r\n";
      for (const auto& row : rows) {
        append_csv_field(out, row.word);
        for (const column& c : columns(row)) out.append(",").append(c.text);
        out.append("\r\n");
      }
      return out;
    case ranking_format::json:
      out += "[";
      for (std::size_t i = 0; i < rows.size(); ++i) {
        out += i ? ", {\"" : "{\"";
        out.append(first_name).append("\": ");
        append_json_string(out, rows[i].word);
        for (const column& c : columns(rows[i])) {
          out.append(", \"").append(c.name).append("\": ").append(c.text);
        }
        out.append("}");
      }
      out += "]\n";
      return out;
    case ranking_format::lines:
      break;
  }
  return out;
}

// double_text: `value` as append_double writes it.
inline std::string double_text(double value) {
  std::string text;
  append_double(text, value);
  return text;
}

}  // namespace cipin
