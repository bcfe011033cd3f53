/*
 * Splits each line into a phrase and an optional tag for kept, and fills converted as well only
 * when both it and a converter are given.
 */
#include "text_io/kept_phrase_file.h"

#include "text_io/text_lines.h"

namespace cipin {
namespace {

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string add_kept_phrase_file(byte_source& source, const std::string& name, kept_phrases& kept,
                                 const script_converter* converter, kept_phrases* converted) {
  converted_text as_converted;
  return for_each_line(
      source,
      [&](std::string_view line, std::size_t) {
        std::string_view phrase = line, tag;
        // The tab is sought after trimming, so one at either end of the line is a blank and starts
        // no tag.
        if (const std::size_t tab = trim_blanks(line).find('\t'); tab != std::string_view::npos) {
          const std::string_view trimmed = trim_blanks(line);
          phrase = trimmed.substr(0, tab);
          tag = trim_blanks(trimmed.substr(tab + 1));
        }
        // Blanks before the tab are still there: "A \tn" gives "A " until this trim, then phrase
        // "A" with tag "n".
        phrase = trim_blanks(phrase);
        if (phrase.empty()) return std::string();
        kept.add(phrase, tag);
        if (converter && converted) {
          converted->add(phrase, tag);
          converter->convert(phrase, as_converted);
          converted->add(as_converted.text(), tag);
        }
        return std::string();
      },
      name + ": ");
}

}  // namespace cipin
