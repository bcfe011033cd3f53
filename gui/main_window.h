// main_window: cipin's one window: the white panels, the prompt, the text box `shuru`, the count
// button `btn_cipin` and the ten result slots, and the count action `cipin`.
//
// Every widget is placed absolutely at fixed pixel positions in its parent; nothing is laid out.
// The constructor runs start-up steps 1 to 4 in order (window, tally `b`, the two panels, the
// right panel's widgets); the side panel (side_panel.h) and the main loop follow in main().
//
// A right click anywhere on the window but the text box (the white panels, the result slots, the
// side panel's widgets) opens a menu that saves what `b` holds: 保存词频表… (every word and its
// count, CSV or TSV), 保存词云… and 保存柱状图… (PNG or SVG), each through a file dialog, once a
// press has counted a word. A save that fails says why in a message box and in one line on
// standard error, "cipin: PATH: REASON". On a result slot the menu ends with 查看上下文…: the
// slot's word in the box's current text, as a concordance (context_dialog.h).
//
// The box's own context menu begins with 打开文件… (Ctrl+O, anywhere in the window), which puts a
// file's text into the box as one step that Ctrl+Z undoes (a file dropped on the box does the
// same), and 词典与规则…, which chooses the user's own vocabulary for the presses that follow
// (rules_dialog.h). A file too large for the box (file_opening.h) is counted as a press straight
// from the file, on every core, behind a progress dialog that can cancel it; it adds to `b` only
// when all of it was read well. A file that cannot be opened gets a message box and one line on
// standard error, "cipin: PATH: REASON", and the window goes on as it was.
#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "count/word_tally.h"
#include "gui/diagnostics_output.h"
#include "gui/input_box.h"
#include "pictures/pictures.h"
#include "text_io/user_vocabulary.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QTimer;

namespace cipin::gui {

class file_count;
class result_slot;

class main_window : public QWidget {
  Q_OBJECT

 public:
  // `diagnostics` receives the three lines of every press (standard output in the program).
  explicit main_window(std::FILE* diagnostics = stdout);

  // cipin: the count action of a press of btn_cipin: reads the whole of shuru, adds its words
  // to b, ranks them, writes the three diagnostic lines (flushed) and shows the ranking in the
  // result slots: slots 1..k show the k entries, the others are hidden. Slots are made by the
  // first press that has entries and reused by every later one.
  // A press that fails (memory runs out) ends alone: one line "cipin: the count failed: REASON"
  // on standard error, and b, the slots and the diagnostic lines are as before the press.
  // A failed write of the lines ends neither the press nor the program (diagnostics_output.h).
  void cipin();

  // open_file: asks for a file (a dialog titled 打开文件) and opens it (open_path).
  void open_file();
  // open_path: opens the file at `path`: into the box, or counted from the file when it is too
  // large for it. A text that is not UTF-8 but reads as another encoding is opened in that
  // encoding when the user says so (a question, 打开 the default). A file refused or that fails
  // leaves the box and `b` as they were (report_open_failure).
  void open_path(const QString& path);
  // open_dropped: what a drop of `urls` on the box does: opens the one local file, else says
  // that only one file can be opened at a time, or that a URL is no local file.
  void open_dropped(const QList<QUrl>& urls);
  // count_file: counts the file at `path`, read in `encoding`, as a press straight from the file
  // (file_count.h), behind a progress dialog: what open_path does with a file too large for the
  // box. Nothing while another file is counted.
  void count_file(const QString& path, const std::string& encoding);
  // show_rules_dialog: the dialog 词典与规则….
  void show_rules_dialog();
  // set_vocabulary: the user's own vocabulary read from `files` (user_vocabulary.h; a main
  // dictionary compiled in memory, nothing written), for every press from the next on. "" or
  // the reason it was refused, the vocabulary before then still in force.
  QString set_vocabulary(const vocabulary_files& files);
  // The vocabulary in force, null for none.
  const user_vocabulary* vocabulary() const { return vocabulary_.get(); }

  // For tests: the count of a file in progress (null: none) and its progress dialog.
  file_count* counting() const { return counting_; }
  QProgressDialog* progress() const { return progress_; }
  QAction* open_action() const { return open_action_; }
  QAction* rules_action() const { return rules_action_; }

  // For tests and the side panel: the window's parts, by their names.
  QFrame* menu_panel() const { return menu; }
  QFrame* body_panel() const { return body1; }
  QLabel* prompt_label() const { return prompt; }
  QPlainTextEdit* text_box() const { return shuru; }
  QPushButton* count_button() const { return btn_cipin; }
  // The slot of rank r (1..10), or nullptr before the first press with entries.
  result_slot* slot(int r) const { return slots_[r - 1]; }
  const word_tally& tally() const { return b; }
  // The context menu, made for each right click (its entries disabled while `b` is empty); for
  // tests.
  QMenu* make_save_menu();
  // The menu of a right click on `slot` (null: elsewhere): the save menu, and on a slot that
  // shows a word, 查看上下文… after it. For tests too.
  QMenu* make_menu(const result_slot* slot);
  // show_context: opens the concordance of `word` in the box's current text.
  void show_context(const QString& word);

 private:
  QByteArray box_text_utf8() const;
  // press: a press whose words `add` adds to `b`: ranked, written and shown as cipin() does;
  // false when it failed (b as it was).
  bool press(const std::function<void()>& add);
  void file_counted();
  void show_progress();
  // report_open_failure: a message box and one line "cipin: PATH: REASON" on standard error.
  void report_open_failure(const QString& path, const QString& reason);
  void make_slots();
  // Shows the entries the slots have prepared: slots 1..entries, the others hidden.
  void show_ranking(std::size_t entries);
  void save_table_as();
  void save_cloud_as();
  void save_chart_as();
  // ask_path: a path from a save dialog titled `title`, or "" when it is cancelled.
  QString ask_path(const QString& title, const QString& filters, const QString& name);
  void report_failure(const QString& path, const QString& reason);
  void save_picture_as(const QString& title, const QString& name,
                       QString (*save)(const word_tally&, const QString&, left_out_words&));

  diagnostics_output diagnostics_;
  word_tally b;
  QFrame* menu;
  QFrame* body1;
  QLabel* prompt;
  input_box* shuru;
  QPushButton* btn_cipin;
  std::array<result_slot*, 10> slots_{};
  QAction* open_action_;
  QAction* rules_action_;
  // The vocabulary `b` cuts and ranks by; shared with a count in progress.
  std::shared_ptr<const user_vocabulary> vocabulary_;
  file_count* counting_ = nullptr;
  QProgressDialog* progress_ = nullptr;
  QTimer* watch_;
  QString counting_name_;
};

}  // namespace cipin::gui
