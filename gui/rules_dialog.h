// rules_dialog: 词典与规则…: the files of the user's own vocabulary for the presses that follow,
// each in the format cipin-cli reads for its option: a user dictionary (--dict), a main dictionary
// (--main-dict), phrases kept whole (--keep-whole), stop words (--stopwords) and a merge table
// (--merge), and the script texts are read in (--script: 自动, 简体, 繁体). 确定 hands them to
// the window; a file it refuses is named with the reason in a message box and the dialog stays,
// the vocabulary before it still in force. Nothing is remembered after the program ends.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>

#include "text_io/user_vocabulary.h"

class QComboBox;
class QLineEdit;

namespace cipin::gui {

class rules_dialog : public QDialog {
  Q_OBJECT

 public:
  // The kinds of file, in the order of the dialog's rows.
  enum file_kind { dictionary, main_dictionary, kept_phrases, stop_words, merge_table };
  static constexpr int kKinds = 5;

  // `chosen`: the files in force, shown at first; `apply`: takes the files chosen, returning ""
  // or why they were refused.
  rules_dialog(const vocabulary_files& chosen,
               std::function<QString(const vocabulary_files&)> apply, QWidget* parent);

  // For tests: the path field of a kind, and the script's choice.
  QLineEdit* path_field(file_kind kind) const { return paths_[kind]; }
  QComboBox* script_choice() const { return script_; }
  // files: what the dialog shows now, as files.
  vocabulary_files files() const;

  void accept() override;

 private:
  void choose(file_kind kind);

  std::function<QString(const vocabulary_files&)> apply_;
  std::array<QLineEdit*, kKinds> paths_{};
  QComboBox* script_;
};

}  // namespace cipin::gui
