/*
 * Maps format names to formats and writes rankings, with or without rates or weights, in the
 * chosen one. The `lines` format builds on the diagnostic lines and adds figures in the same
 * bracketed style; the others feed a table_writer row by row, passing on the caller's `first`.
 * Fractions in the bracketed lines go through append_double, which sets the layout of the digits
 * itself.
 */
#include "formats/ranking_formats.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "analysis/file_spread.h"
#include "formats/diagnostic_lines.h"
#include "formats/json_string.h"
#include "formats/table_writer.h"

namespace cipin {

// Names match exactly, in lower case; any other, the empty one included, gives nullopt for the
// caller to handle.
std::optional<ranking_format> parse_ranking_format(std::string_view name) {
  if (name == "lines") return ranking_format::lines;
  if (name == "tsv") return ranking_format::tsv;
  if (name == "csv") return ranking_format::csv;
  if (name == "json") return ranking_format::json;
  return std::nullopt;
}

void append_csv_field(std::string& out, std::string_view field) {
  // Only a comma, a quote or a line break makes quotes necessary; a field without them, even an
  // empty one, is written as it is.
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (char c : field) {
    // A quote inside is doubled, so a"b becomes "a""b".
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

std::string format_ranking(const ranking& top, ranking_format format, bool first) {
  if (format == ranking_format::lines) return diagnostic_lines(top);
  table_writer table(format, first);
  std::string out = table.start();
  for (const ranking_entry& e : top) {
    const std::string count = std::to_string(e.count);
    table.row(out, {{"word", e.word}, {"count", count, field::kNumber}});
  }
  return out + table.end();
}

std::string format_ranking_per_million(const ranking& top, std::uint64_t counted,
                                       ranking_format format, bool first) {
  if (format == ranking_format::lines) {
    std::string out = diagnostic_lines(top);
    // A fourth line follows the usual three: the rates, unquoted, in the order of the ranking.
    out.push_back('[');
    for (std::size_t i = 0; i < top.size(); ++i) {
      if (i) out.append(", ");
      append_double(out, per_million(top[i].count, counted));
    }
    return out.append("]\n");
  }
  table_writer table(format, first);
  std::string out = table.start();
  for (const ranking_entry& e : top) {
    const std::string count = std::to_string(e.count);
    const std::string rate = double_text(per_million(e.count, counted));
    table.row(out, {{"word", e.word},
                    {"count", count, field::kNumber},
                    {"per_million", rate, field::kNumber}});
  }
  return out + table.end();
}

void append_double(std::string& out, double value) {
  // The shortest digits, as scientific notation gives them; then Python's layout: positional
  // for exponents from -4 to 15, else d.ddde+XX with at least two exponent digits.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t e = text.find('e');
  // Without its point the number is a run of digits and a power of ten: 1234.5 comes as 1.2345e+03
  // and leaves 12345 with exponent 3. Each layout below only places the point again.
  std::string digits(text.substr(0, e));
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  if (negative) out.push_back('-');
  if (exponent >= -4 && exponent < 16) {
    if (exponent < 0) {
      // 0.00123 has digits 123 and exponent -3, so two zeros go between the point and the digits.
      out.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
    } else if (digits.size() <= static_cast<std::size_t>(exponent) + 1) {
      // The digits end before the point does: 1200 has digits 12 and exponent 3, gets two zeros
      // and then .0, which marks it as a fraction type. Zero comes out as 0.0.
      out.append(digits).append(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
      out.append(".0");
    } else {
      // The point falls inside the digits: with exponent 3, 12345 splits after four of them into
      // 1234.5.
      out.append(digits, 0, static_cast<std::size_t>(exponent) + 1)
          .append(".")
          .append(digits, static_cast<std::size_t>(exponent) + 1);
    }
    return;
  }
  out.push_back(digits[0]);
  // A single digit takes no point: 1e+16, but 1.5e-07.
  if (digits.size() > 1) out.append(".").append(digits, 1);
  out.append(exponent < 0 ? "e-" : "e+");
  const std::string power = std::to_string(exponent < 0 ? -exponent : exponent);
  if (power.size() < 2) out.push_back('0');
  out.append(power);
}

std::string format_keywords(const keyword_ranking& top, ranking_format format, bool first) {
  if (format != ranking_format::lines) {
    table_writer table(format, first);
    std::string out = table.start();
    for (const keyword_entry& e : top) {
      const std::string weight = double_text(e.weight);
      const std::string count = std::to_string(e.count);
      table.row(
          out,
          {{"word", e.word}, {"weight", weight, field::kNumber}, {"count", count, field::kNumber}});
    }
    return out + table.end();
  }
  std::string out = "[";
  // Words and counts are gathered while the first line is written, because their own lines can
  // only follow once it is closed.
  std::vector<std::string> words, counts;
  for (std::size_t i = 0; i < top.size(); ++i) {
    out += i ? ", (" : "(";
    append_quoted(out, top[i].word);
    out += ", ";
    append_double(out, top[i].weight);
    out += ")";
    words.push_back(top[i].word);
    counts.push_back(std::to_string(top[i].count));
  }
  out += "]\n";
  return out + quoted_line(words) + quoted_line(counts);
}

}  // namespace cipin
