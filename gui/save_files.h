// save_files: what the window's context menu saves of its tally: the table of every word, the
// word cloud and the bar chart, each written whole or not at all.
#pragma once

#include <QString>

#include "count/word_tally.h"
#include "pictures/pictures.h"

namespace cipin::gui {

// save_table: every word of `b` with its count, in rank order, to `path`: tab-separated when it
// ends in ".tsv", else CSV (with a byte-order mark and CRLF, as spreadsheets read it). Returns
// "" or what went wrong. Throws std::bad_alloc.
QString save_table(const word_tally& b, const QString& path);

// save_cloud_of / save_chart_of: the word cloud (200 words, 1200x800) or the bar chart (20
// bars) of `b`'s ranking to `path`, PNG or SVG by its extension. Returns "" or what went wrong;
// what was left out is said in `left_out`. Throws std::bad_alloc.
QString save_cloud_of(const word_tally& b, const QString& path, left_out_words& left_out);
QString save_chart_of(const word_tally& b, const QString& path, left_out_words& left_out);

}  // namespace cipin::gui
