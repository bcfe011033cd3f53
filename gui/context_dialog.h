// context_dialog: every occurrence of a word in the text box's text, each in its context (a
// concordance), as a table whose rows can be copied and saved as TSV.
//
// The table is a view of a model over the text and the places of the word in it: a row's cells
// are made when the view shows them, so a large paste with a frequent word costs the text and
// 24 bytes a place, never a widget item a cell.
//
// Copying (the 复制 button, or Ctrl+C) puts the selected rows, or every row when
// none is selected, on the clipboard as TSV lines; 保存为 TSV… (or Ctrl+S) writes every row
// through a file dialog, whole or not at all. A save that fails says why in a message box and in
// one line on standard error, "cipin: PATH: REASON". The dialog deletes itself when closed.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <string>
#include <vector>

#include "analysis/concordance.h"

class QTableView;

namespace cipin::gui {

// context_model: the rows of the concordance of a word in a text: 位置, 上文, 词, 下文.
class context_model : public QAbstractTableModel {
  Q_OBJECT

 public:
  // `text`: the whole text (UTF-8); `hits`: the word's places in it (hits_of).
  context_model(std::string text, std::vector<text_hit> hits, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  std::size_t lines() const { return hits_.size(); }
  // line: row `r` as a concordance line, with `context` characters each side.
  concordance_line line(std::size_t r, std::size_t context) const;

 private:
  std::string text_;
  std::vector<text_hit> hits_;
};

class context_dialog : public QDialog {
  Q_OBJECT

 public:
  // The characters shown each side of the word.
  static constexpr std::size_t kContext = 20;
  // What the TSV names as the lines' file: the window has one text, its box.
  static constexpr const char* kSourceName = "文本框";

  // `text` and `hits`: the text and the places of `word` in it (hits_of).
  context_dialog(const QString& word, std::string text, std::vector<text_hit> hits,
                 QWidget* parent);

  // tsv: the rows `rows` as cipin-cli --kwic --format tsv writes them, the file being
  // kSourceName.
  QByteArray tsv(const std::vector<std::size_t>& rows) const;

  QTableView* table() const { return table_; }
  const context_model* model() const { return model_; }

 private:
  void copy_rows();
  void save_as();

  context_model* model_;
  QTableView* table_;
};

}  // namespace cipin::gui
