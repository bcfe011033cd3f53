#include "gui/main_window.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <exception>
#include <new>
#include <thread>

#include "analysis/concordance.h"
#include "formats/diagnostic_lines.h"
#include "gui/context_dialog.h"
#include "gui/file_count.h"
#include "gui/file_opening.h"
#include "gui/input_box.h"
#include "gui/result_slot.h"
#include "gui/rules_dialog.h"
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

  // The ways in beside the paste: at the top of the box's menu, Ctrl+O anywhere in the window.
  open_action_ = new QAction(QStringLiteral("打开文件…"), this);
  open_action_->setShortcut(QKeySequence::Open);
  open_action_->setShortcutContext(Qt::WindowShortcut);
  connect(open_action_, &QAction::triggered, this, &main_window::open_file);
  addAction(open_action_);
  rules_action_ = new QAction(QStringLiteral("词典与规则…"), this);
  connect(rules_action_, &QAction::triggered, this, &main_window::show_rules_dialog);
  shuru->set_leading_actions({open_action_, rules_action_});
  // How far a count from a file has come, shown ten times a second while it runs.
  watch_ = new QTimer(this);
  watch_->setInterval(100);
  connect(watch_, &QTimer::timeout, this, &main_window::show_progress);
  // After the drop has ended: a question or a message box inside it would hold up the program
  // the file was dragged from.
  connect(shuru, &input_box::urls_dropped, this, &main_window::open_dropped, Qt::QueuedConnection);
}

// The box's whole text as UTF-8. The UTF-16 copy the document hands out is freed before
// counting, so a large paste is held once besides the box itself. Raw text keeps no-break spaces
// as they are; its paragraph separators (U+2029) stand where the lines break, and the box's
// closing line break is left off: each would be a one-character token of its own, which never
// counts, so neither changes a ranking, and a copy of a large paste is saved.
QByteArray main_window::box_text_utf8() const { return shuru->document()->toRawText().toUtf8(); }

void main_window::cipin() {
  press([this] {
    const QByteArray text = box_text_utf8();
    b.add_words(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
  });
}

bool main_window::press(const std::function<void()>& add) {
  // Everything that can fail comes first; what the user sees changes only once it has all worked.
  const word_tally::checkpoint before = b.save();
  ranking top_10;
  std::string lines;
  try {
    add();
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
    return false;
  }
  diagnostics_.write(lines);
  show_ranking(top_10.size());
  return true;
}

void main_window::open_file() {
  QFileDialog dialog(this, QStringLiteral("打开文件"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("文本文件 (*.txt)"), QStringLiteral("所有文件 (*)")});
  // Not the working folder, which the launcher makes the folder of the window's pictures.
  dialog.setDirectory(QDir::home());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  open_path(dialog.selectedFiles().first());
}

void main_window::open_dropped(const QList<QUrl>& urls) {
  if (urls.size() != 1) {
    QStringList names;
    for (const QUrl& url : urls) names << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    report_open_failure(names.join(QStringLiteral(" ")),
                        QStringLiteral("one file at a time can be opened"));
    return;
  }
  if (!urls.first().isLocalFile()) {
    report_open_failure(urls.first().toString(), QStringLiteral("not a local file"));
    return;
  }
  open_path(urls.first().toLocalFile());
}

void main_window::report_open_failure(const QString& path, const QString& reason) {
  std::fprintf(stderr, "cipin: %s: %s\n", path.toLocal8Bit().constData(),
               reason.toLocal8Bit().constData());
  std::fflush(stderr);
  // Not waited for: the window goes on as it was.
  auto* box =
      new QMessageBox(QMessageBox::Warning, QStringLiteral("无法打开"),
                      QStringLiteral("无法打开 %1：\n%2").arg(path, reason), QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void main_window::open_path(const QString& path) {
  if (counting_) return;  // one file at a time: its progress dialog holds the window meanwhile
  const std::string name = QFile::encodeName(path).toStdString();
  std::string encoding = "UTF-8";
  try {
    const file_plan plan = plan_opening(name);
    if (!plan.fault.empty()) {
      report_open_failure(path, QString::fromStdString(plan.fault));
      return;
    }
    if (!plan.offer.empty()) {
      const QString offer = QString::fromStdString(plan.offer);
      QMessageBox question(QMessageBox::Question, QStringLiteral("文件编码"),
                           QStringLiteral("%1 不是 UTF-8 文本，看来是 %2 编码。要按 %2 打开吗？")
                               .arg(QFileInfo(path).fileName(), offer),
                           QMessageBox::NoButton, this);
      QPushButton* open =
          question.addButton(QStringLiteral("按 %1 打开").arg(offer), QMessageBox::AcceptRole);
      question.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
      question.setDefaultButton(open);
      question.exec();
      if (question.clickedButton() != open) return;
      encoding = plan.offer;
    }
    if (!plan.into_box) {
      count_file(path, encoding);
      return;
    }
    const file_text got = read_text_file(name, encoding);
    if (!got.fault.empty()) {
      report_open_failure(path, QString::fromStdString(got.fault));
      return;
    }
    shuru->replace_text(QString::fromUtf8(got.text.data(), qsizetype(got.text.size())));
  } catch (const std::bad_alloc&) {
    report_open_failure(path, QStringLiteral("out of memory"));
  }
}

void main_window::count_file(const QString& path, const std::string& encoding) {
  if (counting_) return;
  counting_name_ = path;
  counting_ = new file_count(QFile::encodeName(path).toStdString(), encoding, b.choice(),
                             vocabulary_, std::max(1u, std::thread::hardware_concurrency()), this);
  progress_ = new QProgressDialog(this);
  progress_->setWindowTitle(QStringLiteral("查词频"));
  progress_->setLabelText(QStringLiteral("正在查词频：%1").arg(QFileInfo(path).fileName()));
  progress_->setCancelButtonText(QStringLiteral("取消"));
  progress_->setRange(0, 1000);
  progress_->setMinimumDuration(0);
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  progress_->setWindowModality(Qt::WindowModal);
  // Escape rejects the dialog without a word to it: that cancels too.
  connect(progress_, &QProgressDialog::canceled, counting_, &file_count::cancel);
  connect(progress_, &QDialog::rejected, counting_, &file_count::cancel);
  connect(counting_, &file_count::finished, this, &main_window::file_counted);
  progress_->show();
  watch_->start();
}

void main_window::show_progress() {
  if (!counting_ || !progress_) return;
  const int share = int(counting_->share_done() * 1000);
  progress_->setValue(share);
  progress_->setWindowTitle(QStringLiteral("查词频 %1%").arg(share / 10));
}

void main_window::file_counted() {
  watch_->stop();
  file_count* done = counting_;
  counting_ = nullptr;
  delete progress_;
  progress_ = nullptr;
  // The dialog had the keyboard; it goes back to the box.
  activateWindow();
  shuru->setFocus();
  done->deleteLater();
  if (done->cancelled()) return;
  if (!done->fault().empty()) {
    report_open_failure(counting_name_, QString::fromStdString(done->fault()));
    return;
  }
  if (press([&] { b.add_counted(done->counts(), done->how()); })) {
    // The box says what the press counted; its text, for a press of the button, is gone.
    shuru->replace_text(QString());
    shuru->setPlaceholderText(
        QStringLiteral("已从文件查词频：%1").arg(QFileInfo(counting_name_).fileName()));
  }
}

void main_window::show_rules_dialog() {
  auto* dialog = new rules_dialog(
      vocabulary_ ? vocabulary_->files() : vocabulary_files{},
      [this](const vocabulary_files& files) { return set_vocabulary(files); }, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

QString main_window::set_vocabulary(const vocabulary_files& files) {
  std::shared_ptr<const user_vocabulary> next;
  vocabulary_load got = load_vocabulary(files, dictionary_cache{});
  if (!got.out_of_memory.empty()) got.error = "out of memory while reading " + got.out_of_memory;
  for (const std::string& warning : got.warnings) {
    std::fprintf(stderr, "cipin: %s\n", warning.c_str());
  }
  if (!got.error.empty()) {
    std::fprintf(stderr, "cipin: %s\n", got.error.c_str());
    std::fflush(stderr);
    return QString::fromStdString(got.error);
  }
  next = std::move(got.vocabulary);
  // The tally's cut changes first, while the old vocabulary still lives: its segmenter is made
  // again only for another dictionary.
  const cut_choice before = b.choice();
  try {
    b.set_choice(next->choice());
    b.set_rules(next->stop_words(), next->merge());
  } catch (const std::exception& e) {
    b.set_choice(before);
    std::fprintf(stderr, "cipin: %s\n", e.what());
    return QString::fromUtf8(e.what());
  }
  vocabulary_ = std::move(next);
  const bool own = files.text_script != script::automatic || !files.main_dictionary.empty() ||
                   !files.dictionaries.empty() || !files.kept_phrases.empty() ||
                   !files.stop_words.empty() || !files.merge_tables.empty();
  btn_cipin->setToolTip(own ? QStringLiteral("按“词典与规则”中所选的文件查词频") : QString());
  // Said where the next press is made, for a few seconds.
  QToolTip::showText(btn_cipin->mapToGlobal(QPoint(0, btn_cipin->height())),
                     own ? QStringLiteral("从下一次查词频起，按所选的词典与规则查词频")
                         : QStringLiteral("从下一次查词频起，按内置词典查词频"),
                     btn_cipin, QRect(), 5000);
  return {};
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
