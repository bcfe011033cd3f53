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
#pragma once

#include <QWidget>
#include <array>
#include <cstdio>
#include <string>

#include "count/word_tally.h"
#include "gui/diagnostics_output.h"
#include "gui/input_box.h"
#include "pictures/pictures.h"

class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace cipin::gui {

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
};

}  // namespace cipin::gui
