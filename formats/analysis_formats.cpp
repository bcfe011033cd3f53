/*
 * Turns the rows of each analysis into one string, in one of two ways chosen by the format. For
 * `lines`, the cells of all rows are collected first and aligned_text lays them out under a
 * header, since column widths depend on every row. For tsv, csv and json, a table_writer supplies
 * the opening, takes the rows one by one as named fields, and in most cases supplies the closing.
 * kwic_writer differs: it writes each line as it arrives, with widths fixed beforehand by the
 * context size.
 */
#include "formats/analysis_formats.h"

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
  // The header is measured along with the rows, so a long heading widens its column, and an empty
  // result still prints the header. `cells` must return as many strings as the header has, because
  // aligned_rows looks up width and alignment by column number.
  std::vector<std::vector<std::string>> table;
  table.reserve(rows.size() + 1);
  std::vector<bool> right(header.size(), true);
  // The header needs at least one name, the one for this left-aligned text column.
  right[0] = false;
  // `right` took its size from the header above; after this move the header can no longer be asked
  // for it.
  table.push_back(std::move(header));
  for (const auto& row : rows) table.push_back(cells(row));
  return aligned_rows(table, right);
}

}  // namespace

kwic_writer::kwic_writer(std::size_t context, ranking_format format)
    : context_(context), format_(format), table_(format, true) {}

// The `lines` layout has no text around its rows, so start() and end() are empty for it and a
// caller can use the same sequence of calls for every format.
std::string kwic_writer::start() const {
  return format_ == ranking_format::lines ? std::string() : table_.start();
}

std::string kwic_writer::end() const {
  return format_ == ranking_format::lines ? std::string() : table_.end();
}

void kwic_writer::line(std::string& out, const concordance_line& line, std::string_view file_name) {
  const std::string offset = std::to_string(line.offset);
  if (format_ == ranking_format::lines) {
    // A wide character takes two columns, so 2 * context_ columns hold context_ of them. With a
    // context of 5 the field is 10 columns: a left side of three Han characters takes 6 and gets 4
    // spaces in front, and the word starts after 12 columns on each line. A left side wider than
    // the field is not cut and pushes its word to the right.
    out += pad_left(line.left, 2 * context_);
    out.append("  ").append(line.word).append("  ");
    // Padded although it comes after the word, so that the file names line up too.
    out.append(pad_right(line.right, 2 * context_)).append("  ");
    out.append(file_name).append(":").append(offset).push_back('\n');
    return;
  }
  table_.row(out, {{"file", file_name},
                   {"offset", offset, field::kNumber},
                   {"left", line.left},
                   {"word", line.word},
                   {"right", line.right}});
}

std::string format_collocates(const std::vector<collocate_row>& rows, std::string_view measure,
                              ranking_format format) {
  if (format == ranking_format::lines) {
    // The score column is headed by the measure's own name, as the figures of different measures
    // cannot be told apart by looking at them.
    return aligned_table(
        {"collocate", "O", "f_c", std::string(measure)}, rows, [](const collocate_row& r) {
          return std::vector<std::string>{r.word, std::to_string(r.observed),
                                          std::to_string(r.frequency), double_text(r.score)};
        });
  }
  table_writer table(format, true);
  std::string out = table.start();
  // Rows are written in the order given; nothing here sorts or filters them.
  for (const collocate_row& r : rows) {
    const std::string observed = std::to_string(r.observed);
    const std::string frequency = std::to_string(r.frequency);
    const std::string score = double_text(r.score);
    table.row(out, {{"collocate", r.word},
                    {"observed", observed, field::kNumber},
                    {"frequency", frequency, field::kNumber},
                    {"score", score, field::kNumber}});
  }
  return out + table.end();
}

std::string format_keyness(const std::vector<keyness_row>& rows, ranking_format format) {
  if (format == ranking_format::lines) {
    // The headings a and b stand for the count and the reference count, which the other formats'
    // fields name in full.
    return aligned_table({"word", "a", "b", "G2", "log_ratio"}, rows, [](const keyness_row& r) {
      return std::vector<std::string>{r.word, std::to_string(r.count),
                                      std::to_string(r.reference_count), double_text(r.g2),
                                      double_text(r.log_ratio)};
    });
  }
  table_writer table(format, true);
  std::string out = table.start();
  for (const keyness_row& r : rows) {
    const std::string count = std::to_string(r.count);
    const std::string reference = std::to_string(r.reference_count);
    const std::string g2 = double_text(r.g2);
    const std::string ratio = double_text(r.log_ratio);
    table.row(out, {{"word", r.word},
                    {"count", count, field::kNumber},
                    {"reference_count", reference, field::kNumber},
                    {"g2", g2, field::kNumber},
                    {"log_ratio", ratio, field::kNumber}});
  }
  return out + table.end();
}

std::string format_spread(const std::vector<spread_row>& rows,
                          const std::vector<std::string>& file_names, ranking_format format) {
  // One header serves the aligned table and the tsv and csv output: with two files it has six
  // columns, the word, two counts and three totals.
  std::vector<std::string> header{"word"};
  header.insert(header.end(), file_names.begin(), file_names.end());
  for (const char* name : {"total", "range", "per_million"}) header.emplace_back(name);
  // The order here must follow the header's. Each row's per_file needs one count for each file
  // name, in the same order, or the figures end up under the wrong headings.
  const auto cells = [](const spread_row& r) {
    std::vector<std::string> c{r.word};
    for (const std::uint64_t n : r.per_file) c.push_back(std::to_string(n));
    c.push_back(std::to_string(r.total));
    c.push_back(std::to_string(r.range));
    c.push_back(double_text(r.per_million));
    return c;
  };
  if (format == ranking_format::lines) return aligned_table(header, rows, cells);
  table_writer table(format, true);
  std::string out;
  // json departs from the plain table: an object holds the file names once and the rows beside
  // them, so this branch builds the outer layer by hand and returns early.
  if (format == ranking_format::json) {
    // The files once, then the rows, each with its counts in the files' order.
    out.append("{\"files\": [");
    for (std::size_t i = 0; i < file_names.size(); ++i) {
      if (i) out.append(", ");
      append_json_string(out, file_names[i]);
    }
    out.append("], \"rows\": ").append(table.start());
    for (const spread_row& r : rows) {
      // The counts are joined into a finished JSON array, such as [3, 0, 1], and passed as kNumber
      // like the figures, since it is not text to be quoted.
      std::string counts = "[";
      for (std::size_t f = 0; f < r.per_file.size(); ++f) {
        if (f) counts.append(", ");
        counts.append(std::to_string(r.per_file[f]));
      }
      counts.push_back(']');
      const std::string total = std::to_string(r.total);
      const std::string range = std::to_string(r.range);
      const std::string rate = double_text(r.per_million);
      table.row(out, {{"word", r.word},
                      {"counts", counts, field::kNumber},
                      {"total", total, field::kNumber},
                      {"range", range, field::kNumber},
                      {"per_million", rate, field::kNumber}});
    }
    // Closes the array of rows and the object around it in one go, in place of the table's end().
    out.append("]}\n");
    return out;
  }
  out = table.start();
  // File names are known only at run time, so these columns carry their names in a first row,
  // unlike the other tsv and csv tables here.
  table.header(out, header);
  for (const spread_row& r : rows) {
    const std::vector<std::string> c = cells(r);
    std::vector<field> fields;
    fields.reserve(c.size());
    // The field names stay blank because the header row has named the columns and json has already
    // returned. `c` outlives the call to row(), so its strings stay valid for the fields.
    for (const std::string& text : c) fields.push_back({"", text});
    table.row(out, fields);
  }
  return out;
}

std::string format_new_words(const std::vector<new_word>& rows, ranking_format format) {
  if (format == ranking_format::lines) {
    // The two varieties are headed just left and right here to keep the columns narrow; the values
    // and their order match the fields below.
    return aligned_table({"word", "count", "cohesion", "left", "right", "likeness", "score"}, rows,
                         [](const new_word& r) {
                           return std::vector<std::string>{r.word,
                                                           std::to_string(r.count),
                                                           double_text(r.cohesion),
                                                           double_text(r.left_variety),
                                                           double_text(r.right_variety),
                                                           double_text(r.likeness),
                                                           double_text(r.score)};
                         });
  }
  table_writer table(format, true);
  std::string out = table.start();
  for (const new_word& r : rows) {
    const std::string count = std::to_string(r.count);
    const std::string cohesion = double_text(r.cohesion);
    const std::string left = double_text(r.left_variety);
    const std::string right = double_text(r.right_variety);
    const std::string likeness = double_text(r.likeness);
    const std::string score = double_text(r.score);
    table.row(out, {{"word", r.word},
                    {"count", count, field::kNumber},
                    {"cohesion", cohesion, field::kNumber},
                    {"left_variety", left, field::kNumber},
                    {"right_variety", right, field::kNumber},
                    {"likeness", likeness, field::kNumber},
                    {"score", score, field::kNumber}});
  }
  return out + table.end();
}

// Pairs the two lists by position, so `frequencies` must be at least as long as `rows`; its length
// is not checked. The frequency written is the one passed in, not the row's own count.
std::string format_dictionary_lines(const std::vector<new_word>& rows,
                                    std::span<const std::uint64_t> frequencies) {
  std::string out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out.append(rows[i].word).push_back(' ');
    out.append(std::to_string(frequencies[i])).push_back('\n');
  }
  return out;
}

}  // namespace cipin
