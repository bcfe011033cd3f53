// table_writer: the one layout of every table cipin writes for other programs, rows of fields:
//   tsv   fields parted by a tab, a line a row; a field's backslash, tab, line feed and carriage
//         return written \\ \t \n \r, so that no field breaks a row or a column
//   csv   fields quoted as RFC 4180 asks, CRLF line ends; the first table of an output starts
//         with a UTF-8 byte-order mark, so that spreadsheet programs read the Chinese right
//   json  one line: an array of objects, one a row, each field by its name
// In tsv and csv, a table after the first is set apart by a blank line.
//
//   cipin::table_writer table(cipin::ranking_format::tsv, first);
//   std::string out = table.start();
//   table.row(out, {{"word", "北京"}, {"count", "2", cipin::field::kNumber}});
//   out += table.end();
//
// Threads: one object, one thread at a time.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "formats/ranking_formats.h"

namespace cipin {

// A field of a row: its json name and its text; a number (or other json value written out
// already) is written as it stands in json, text as a string.
struct field {
  static constexpr bool kNumber = true;
  std::string_view name;
  std::string_view text;
  bool number = false;
};

class table_writer {
 public:
  // `format`: tsv, csv or json (lines is not a table). `first`: whether the table is the first of
  // its output.
  table_writer(ranking_format format, bool first) : format_(format), first_(first) {}

  // start: what comes before the first row; end: what comes after the last.
  std::string start() const;
  std::string end() const;

  // row: appends the row of `fields` to `out`. Throws std::bad_alloc.
  void row(std::string& out, std::span<const field> fields);
  void row(std::string& out, std::initializer_list<field> fields) {
    row(out, std::span<const field>(fields.begin(), fields.size()));
  }

  // header: appends a row of column names (tsv and csv; nothing for json, whose fields are
  // named in each row).
  void header(std::string& out, std::span<const std::string> names);

 private:
  ranking_format format_;
  bool first_;
  std::size_t rows_ = 0;
};

// append_tsv_field: appends `text` as one tsv field, escaped as above.
void append_tsv_field(std::string& out, std::string_view text);

// double_text: `value` as append_double writes it.
std::string double_text(double value);

}  // namespace cipin
