// result_slot: one of the ten labels under the text box that shows "word:count" for one rank.
//
// A slot is exactly as large as its text: one line as wide as the text, or, when that is wider
// than the wrap length, lines of at most the wrap length (broken between words where it can,
// anywhere inside a word longer than a line). Its lines are the line spacing of its own font
// apart and its height is their number times that spacing, so the slots of one row stand level
// whichever fonts their words fall back to. The word is shown first and the count last, left to
// right, whatever the script of the word. It paints the toolkit's default label background.
#pragma once

#include <QLabel>
#include <QTextLayout>
#include <cstdint>
#include <memory>

namespace cipin::gui {

class result_slot : public QLabel {
  Q_OBJECT

 public:
  static constexpr int kWrapLength = 600;

  explicit result_slot(QWidget* parent);

  // prepare_entry: lays out "word:count" for show_prepared, which then shows it (also as its
  // text()), resized to fit it exactly. Throws std::bad_alloc when memory runs out; the slot
  // then shows what it did.
  void prepare_entry(const QString& word, std::uint64_t count);
  void show_prepared();
  // word: the word the slot shows ("" before it shows one).
  const QString& word() const { return word_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<QTextLayout> layout_ = std::make_unique<QTextLayout>();
  std::unique_ptr<QTextLayout> prepared_;
  QString prepared_text_;
  QString prepared_word_;
  QString word_;
  QSize prepared_size_;
};

}  // namespace cipin::gui
