// result_slot: one of the ten labels under the text box that shows "word:count" for one rank.
//
// A slot is exactly as large as its text: one line as wide as the text, or, when that is wider
// than the wrap length, lines of at most the wrap length (broken between words where it can,
// anywhere inside a word longer than a line). It paints the toolkit's default label background.
#pragma once

#include <QLabel>
#include <QTextLayout>

namespace cipin::gui {

class result_slot : public QLabel {
  Q_OBJECT

 public:
  static constexpr int kWrapLength = 600;

  explicit result_slot(QWidget* parent);

  // show_text: shows `text`, resized to fit it exactly.
  void show_text(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTextLayout layout_;
};

}  // namespace cipin::gui
