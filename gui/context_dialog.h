// context_dialog: every occurrence of a word in the text box's text, each in its context (a
// concordance), as a table whose rows can be copied and saved as TSV.
//
// Copying (the 复制 button, or Ctrl+C) puts the selected rows, or every row when
// none is selected, on the clipboard as TSV lines; 保存为 TSV… (or Ctrl+S) writes every row
// through a file dialog, whole or not at all. A save that fails says why in a message box and in
// one line on standard error, "cipin: PATH: REASON". The dialog deletes itself when closed.
#pragma once

#include <QDialog>
#include <vector>

#include "analysis/concordance.h"

class QTableWidget;

namespace cipin::gui {

class context_dialog : public QDialog {
  Q_OBJECT

 public:
  // The characters shown each side of the word.
  static constexpr std::size_t kContext = 20;
  // What the TSV names as the lines' file: the window has one text, its box.
  static constexpr const char* kSourceName = "文本框";

  // `lines`: the concordance of `word` (concordance_of), with kContext characters each side.
  context_dialog(const QString& word, std::vector<concordance_line> lines, QWidget* parent);

  // tsv: the rows `rows` (indexes into the lines) as cipin-cli --kwic --format tsv writes
  // them, the file being kSourceName.
  QByteArray tsv(const std::vector<std::size_t>& rows) const;

  QTableWidget* table() const { return table_; }

 private:
  void copy_rows();
  void save_as();

  std::vector<concordance_line> lines_;
  QTableWidget* table_;
};

}  // namespace cipin::gui
