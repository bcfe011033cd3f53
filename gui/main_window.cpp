#include "gui/main_window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <exception>
#include <new>

#include "analysis/concordance.h"
#include "formats/diagnostic_lines.h"
#include "gui/context_dialog.h"
#include "gui/input_box.h"
#include "gui/result_slot.h"
#include "gui/save_files.h"
#include "gui/text_units.h"

namespace cipin::gui {
namespace {

QFrame* white_frame(QWidget* parent, const QRect& geometry) {
  auto* frame = new QFrame(parent);
  QPalette white = frame->palette();
  white.setColor(QPalette::Window, Qt::white);
  frame->setPalette(white);
  frame->setAutoFillBackground(true);
  frame->setGeometry(geometry);
  return frame;
}

constexpr QPoint kSlotOrigin[] = {{10, 300}, {110, 300}, {210, 300}, {310, 300}, {410, 300},
                                  {10, 370}, {110, 370}, {210, 370}, {310, 370}, {410, 370}};

}  // namespace

main_window::main_window(std::FILE* diagnostics) : diagnostics_(diagnostics) {
  // 1. The window.
  setWindowTitle(QStringLiteral("查词频"));
  resize(900, 500);

  // 2. The word tally `b` is a member, made before the panels.

  // 3. The two white panels; the side panel's widgets go over `menu` later.
  menu = white_frame(this, QRect(5, 5, 260, 480));
  body1 = white_frame(this, QRect(265, 5, 630, 480));

  // 4. The right panel.
  prompt = new QLabel(QStringLiteral("输入要查词频的文章:"), body1);
  prompt->adjustSize();
  prompt->move(10, 10);

  shuru = new input_box(body1);
  shuru->setAccessibleName(QStringLiteral("要查词频的文章"));
  shuru->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  shuru->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  shuru->moveCursor(QTextCursor::End);
  shuru->insertPlainText(QStringLiteral("在这里输入文本..."));
  shuru->resize(text_box_size(*shuru, 60, 15));
  shuru->move(10, 40);

  btn_cipin = new QPushButton(QStringLiteral("开始查词频"), body1);
  btn_cipin->setAccessibleName(QStringLiteral("开始查词频"));
  btn_cipin->resize(button_size(*btn_cipin, 10, 2));
  btn_cipin->move(500, 50);
  connect(btn_cipin, &QPushButton::clicked, this, &main_window::cipin);

  // On the window, so that the side panel's widgets (its children, drawn over `menu`) and the
  // result slots lead there too; the text box keeps its own menu.
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    make_menu(qobject_cast<const result_slot*>(childAt(at)))->popup(mapToGlobal(at));
  });

  for (QKeySequence keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
    auto* shortcut = new QShortcut(keys, shuru, nullptr, nullptr, Qt::WidgetShortcut);
    connect(shortcut, &QShortcut::activated, btn_cipin, &QPushButton::click);
  }
}

// The box's whole text as UTF-8. The UTF-16 copy the document hands out is freed before
// counting, so a large paste is held once besides the box itself. Raw text keeps no-break spaces
// as they are; its paragraph separators (U+2029) stand where the lines break, and the box's
// closing line break is left off: each would be a one-character token of its own, which never
// counts, so neither changes a ranking, and a copy of a large paste is saved.
QByteArray main_window::box_text_utf8() const { return shuru->document()->toRawText().toUtf8(); }

void main_window::cipin() {
  // Everything that can fail comes first; what the user sees changes only once it has all worked.
  const word_tally::checkpoint before = b.save();
  ranking top_10;
  std::string lines;
  try {
    {
      const QByteArray text = box_text_utf8();
      b.add_words(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    }
    top_10 = b.rank_top_10();
    // Line 1 is the ranking; lines 2 and 3 are its two halves, the words l1 and their counts
    // as decimal text l2.
    std::vector<std::string> l1;
    std::vector<std::string> l2;
    for (const ranking_entry& entry : top_10) {
      l1.push_back(entry.word);
      l2.push_back(std::to_string(entry.count));
    }
    lines = ranking_line(top_10) + quoted_line(l1) + quoted_line(l2);
    if (!top_10.empty()) make_slots();
    for (std::size_t r = 0; r < top_10.size(); ++r) {
      slots_[r]->prepare_entry(QString::fromStdString(top_10[r].word), top_10[r].count);
    }
  } catch (const std::exception& e) {
    b.roll_back(before);
    std::fprintf(stderr, "cipin: the count failed: %s\n", e.what());
    return;
  }
  diagnostics_.write(lines);
  show_ranking(top_10.size());
}

QMenu* main_window::make_save_menu() {
  auto* save = new QMenu(this);
  save->setAttribute(Qt::WA_DeleteOnClose);
  save->addAction(QStringLiteral("保存词频表…"), this, &main_window::save_table_as);
  save->addAction(QStringLiteral("保存词云…"), this, &main_window::save_cloud_as);
  save->addAction(QStringLiteral("保存柱状图…"), this, &main_window::save_chart_as);
  // Before the first press that counts a word there is nothing to save.
  for (QAction* action : save->actions()) action->setEnabled(b.words() > 0);
  return save;
}

QMenu* main_window::make_menu(const result_slot* slot) {
  QMenu* menu = make_save_menu();
  if (!slot || slot->word().isEmpty()) return menu;
  menu->addSeparator();
  const QString word = slot->word();
  menu->addAction(QStringLiteral("查看上下文…"), this, [this, word] { show_context(word); });
  return menu;
}

void main_window::show_context(const QString& word) {
  context_dialog* dialog = nullptr;
  try {
    const QByteArray box = box_text_utf8();
    std::string text(box.constData(), std::size_t(box.size()));
    std::vector<text_hit> hits = hits_of(text, word.toStdString());
    dialog = new context_dialog(word, std::move(text), std::move(hits), this);
  } catch (const std::bad_alloc&) {
    std::fputs("cipin: the context failed: out of memory\n", stderr);
    QMessageBox::warning(this, QStringLiteral("查看上下文"), QStringLiteral("内存不足"));
    return;
  }
  dialog->show();
  dialog->activateWindow();
}

QString main_window::ask_path(const QString& title, const QString& filters, const QString& name) {
  QFileDialog dialog(this, title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters.split(QStringLiteral(";;")));
  dialog.setDefaultSuffix(QFileInfo(name).suffix());
  // Not the working folder, which the launcher makes the folder of the window's pictures.
  dialog.setDirectory(QDir::home());
  dialog.selectFile(name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void main_window::report_failure(const QString& path, const QString& reason) {
  std::fprintf(stderr, "cipin: %s: %s\n", path.toLocal8Bit().constData(),
               reason.toLocal8Bit().constData());
  QMessageBox::warning(this, QStringLiteral("保存失败"),
                       QStringLiteral("无法保存 %1：\n%2").arg(path, reason));
}

void main_window::save_table_as() {
  const QString path =
      ask_path(QStringLiteral("保存词频表"), QStringLiteral("CSV 表格 (*.csv);;TSV 表格 (*.tsv)"),
               QStringLiteral("词频表.csv"));
  if (path.isEmpty()) return;
  QString fault;
  try {
    fault = save_table(b, path);
  } catch (const std::bad_alloc&) {
    fault = QStringLiteral("out of memory");
  }
  if (!fault.isEmpty()) report_failure(path, fault);
}

void main_window::save_cloud_as() {
  save_picture_as(QStringLiteral("保存词云"), QStringLiteral("词云.png"), &save_cloud_of);
}

void main_window::save_chart_as() {
  save_picture_as(QStringLiteral("保存柱状图"), QStringLiteral("柱状图.png"), &save_chart_of);
}

void main_window::save_picture_as(const QString& title, const QString& name,
                                  QString (*save)(const word_tally&, const QString&,
                                                  left_out_words&)) {
  const QString path = ask_path(title, QStringLiteral("PNG 图片 (*.png);;SVG 图片 (*.svg)"), name);
  if (path.isEmpty()) return;
  if (!is_picture_path(path.toStdString())) {
    report_failure(path, QStringLiteral("a picture is saved as .png or .svg"));
    return;
  }
  left_out_words left_out;
  QString fault;
  try {
    fault = save(b, path, left_out);
  } catch (const std::bad_alloc&) {
    fault = QStringLiteral("out of memory");
  }
  if (!fault.isEmpty()) {
    report_failure(path, fault);
    return;
  }
  if (!left_out.undrawable.empty()) {
    QStringList words;
    for (const std::string& w : left_out.undrawable) words << QString::fromStdString(w);
    std::fprintf(stderr, "cipin: %s: left out, no installed font draws them: %s\n",
                 path.toLocal8Bit().constData(),
                 words.join(QStringLiteral(" ")).toLocal8Bit().constData());
    QMessageBox::information(
        this, title,
        QStringLiteral("没有字体能画出这些词，已略去：\n%1").arg(words.join(QStringLiteral("、"))));
  }
}

// Made hidden and in rank order, so a higher-numbered slot is drawn over a lower one it overlaps.
void main_window::make_slots() {
  for (int r = 0; r < 10; ++r) {
    if (slots_[r]) continue;
    auto* made = new result_slot(body1);
    made->hide();
    made->setAccessibleName(QStringLiteral("第%1名").arg(r + 1));
    made->move(kSlotOrigin[r]);
    slots_[r] = made;
  }
}

void main_window::show_ranking(std::size_t entries) {
  if (entries == 0) return;
  for (std::size_t r = 0; r < slots_.size(); ++r) {
    if (r < entries) {
      slots_[r]->show_prepared();
      slots_[r]->show();
    } else {
      slots_[r]->hide();
    }
  }
}

}  // namespace cipin::gui
