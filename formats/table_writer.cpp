/*
 * Builds a table as text in pieces the caller joins: start(), then an optional header() and the
 * row() calls, then end(). The format picks the branch in each of them, and lines yields no text
 * in any. Only json needs the running row count, to place commas between objects, so one writer
 * serves one table.
 */
#include "formats/table_writer.h"

#include <vector>

#include "formats/json_string.h"
#include "model/plain_text.h"

namespace cipin {

// Escaping the backslash too keeps the result reversible: a line feed becomes \n, while a
// backslash followed by n in the text becomes \\n.
void append_tsv_field(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '\\':
        out.append("\\\\");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      default:
        out.push_back(c);
    }
  }
}

std::string double_text(double value) {
  std::string text;
  append_double(text, value);
  return text;
}

std::string table_writer::start() const {
  switch (format_) {
    case ranking_format::tsv:
      // Rows end their own lines, so one more line end here leaves a blank line between tables.
      return first_ ? "" : "\n";
    case ranking_format::csv:
      return first_ ? std::string(kUtf8ByteOrderMark) : "\r\n";
    case ranking_format::json:
      return "[";
    case ranking_format::lines:
      break;
  }
  return {};
}

std::string table_writer::end() const {
  return format_ == ranking_format::json ? "]\n" : std::string();
}

void table_writer::row(std::string& out, std::span<const field> fields) {
  switch (format_) {
    case ranking_format::tsv:
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out.push_back('\t');
        append_tsv_field(out, fields[i].text);
      }
      out.push_back('\n');
      break;
    case ranking_format::csv:
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out.push_back(',');
        append_csv_field(out, fields[i].text);
      }
      out.append("\r\n");
      break;
    case ranking_format::json:
      // The separator goes before each object but the first, so end() has no trailing comma to
      // remove.
      out.append(rows_ ? ", {" : "{");
      for (std::size_t i = 0; i < fields.size(); ++i) {
        out.append(i ? ", \"" : "\"").append(fields[i].name).append("\": ");
        if (fields[i].number) {
          // Written unquoted, so the text must already be valid JSON.
          out.append(fields[i].text);
        } else {
          append_json_string(out, fields[i].text);
        }
      }
      out.push_back('}');
      break;
    case ranking_format::lines:
      break;
  }
  ++rows_;
}

void table_writer::header(std::string& out, std::span<const std::string> names) {
  if (format_ != ranking_format::tsv && format_ != ranking_format::csv) return;
  std::vector<field> fields;
  fields.reserve(names.size());
  // The fields only view the strings in names, which outlive the call to row().
  for (const std::string& name : names) fields.push_back({name, name});
  row(out, fields);
  // row() counted the header; taking it back keeps rows_ to data rows.
  --rows_;
}

}  // namespace cipin
