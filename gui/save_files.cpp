/*
 * Turns a tally's ranking into a table or a picture and writes it to the given path, passing back
 * the writer's error text.
 */
#include "gui/save_files.h"

#include "formats/ranking_formats.h"
#include "pictures/whole_file.h"

namespace cipin::gui {

// The ending is compared without regard to case, so "A.TSV" is tab-separated too.
QString save_table(const word_tally& b, const QString& path) {
  const bool tsv = path.endsWith(QStringLiteral(".tsv"), Qt::CaseInsensitive);
  const std::string table =
      format_ranking(b.rank(0), tsv ? ranking_format::tsv : ranking_format::csv, true);
  return write_whole(path, QByteArray(table.data(), qsizetype(table.size())));
}

QString save_cloud_of(const word_tally& b, const QString& path, left_out_words& left_out) {
  // The same options set how many words are ranked and how they are drawn, so the two cannot
  // disagree.
  const cloud_options options;
  return QString::fromStdString(
      save_cloud(picture_words(b.rank(options.max_words)), options, path.toStdString(), left_out));
}

QString save_chart_of(const word_tally& b, const QString& path, left_out_words& left_out) {
  const chart_options options;
  return QString::fromStdString(
      save_chart(picture_words(b.rank(options.bars)), options, path.toStdString(), left_out));
}

}  // namespace cipin::gui
