#include "gui/context_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <new>
#include <set>

#include "formats/analysis_formats.h"
#include "pictures/whole_file.h"

namespace cipin::gui {

context_dialog::context_dialog(const QString& word, std::vector<concordance_line> lines,
                               QWidget* parent)
    : QDialog(parent), lines_(std::move(lines)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("查看上下文：%1").arg(word));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      QStringLiteral("“%1”在文本框中出现 %2 次").arg(word).arg(qulonglong(lines_.size())), this));

  table_ = new QTableWidget(static_cast<int>(lines_.size()), 4, this);
  table_->setHorizontalHeaderLabels({QStringLiteral("位置"), QStringLiteral("上文"),
                                     QStringLiteral("词"), QStringLiteral("下文")});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->hide();
  table_->setWordWrap(false);
  for (std::size_t r = 0; r < lines_.size(); ++r) {
    const concordance_line& line = lines_[r];
    const auto cell = [&](int column, const QString& text, Qt::Alignment alignment) {
      auto* item = new QTableWidgetItem(text);
      item->setTextAlignment(alignment | Qt::AlignVCenter);
      table_->setItem(static_cast<int>(r), column, item);
    };
    cell(0, QString::number(line.offset), Qt::AlignRight);
    // The word stands in one column between its contexts, the left one ending at it.
    cell(1, QString::fromStdString(line.left), Qt::AlignRight);
    cell(2, QString::fromStdString(line.word), Qt::AlignHCenter);
    cell(3, QString::fromStdString(line.right), Qt::AlignLeft);
  }
  table_->resizeColumnsToContents();
  table_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(table_);
  auto* copy_keys = new QShortcut(QKeySequence::Copy, this);
  connect(copy_keys, &QShortcut::activated, this, &context_dialog::copy_rows);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* copy = buttons->addButton(QStringLiteral("复制"), QDialogButtonBox::ActionRole);
  QPushButton* save =
      buttons->addButton(QStringLiteral("保存为 TSV…"), QDialogButtonBox::ActionRole);
  buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
  connect(copy, &QPushButton::clicked, this, &context_dialog::copy_rows);
  connect(save, &QPushButton::clicked, this, &context_dialog::save_as);
  auto* save_keys = new QShortcut(QKeySequence::Save, this);
  connect(save_keys, &QShortcut::activated, this, &context_dialog::save_as);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  table_->setFocus();
  resize(900, 480);
}

QByteArray context_dialog::tsv(const std::vector<std::size_t>& rows) const {
  kwic_writer writer(kContext, ranking_format::tsv);
  std::string text = writer.start();
  for (const std::size_t r : rows) writer.line(text, lines_[r], kSourceName);
  return QByteArray(text.data(), qsizetype(text.size()));
}

void context_dialog::copy_rows() {
  std::set<std::size_t> chosen;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
    chosen.insert(static_cast<std::size_t>(index.row()));
  }
  std::vector<std::size_t> rows(chosen.begin(), chosen.end());
  if (rows.empty()) {
    for (std::size_t r = 0; r < lines_.size(); ++r) rows.push_back(r);
  }
  if (rows.empty()) return;
  QApplication::clipboard()->setText(QString::fromUtf8(tsv(rows)));
}

void context_dialog::save_as() {
  QFileDialog dialog(this, QStringLiteral("保存上下文"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({QStringLiteral("TSV 表格 (*.tsv)")});
  dialog.setDefaultSuffix(QStringLiteral("tsv"));
  dialog.setDirectory(QDir::home());
  dialog.selectFile(QStringLiteral("上下文.tsv"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().first();
  QString fault;
  try {
    std::vector<std::size_t> rows;
    for (std::size_t r = 0; r < lines_.size(); ++r) rows.push_back(r);
    fault = write_whole(path, rows.empty() ? QByteArray() : tsv(rows));
  } catch (const std::bad_alloc&) {
    fault = QStringLiteral("out of memory");
  }
  if (fault.isEmpty()) return;
  std::fprintf(stderr, "cipin: %s: %s\n", path.toLocal8Bit().constData(),
               fault.toLocal8Bit().constData());
  QMessageBox::warning(this, QStringLiteral("保存失败"),
                       QStringLiteral("无法保存 %1：\n%2").arg(path, fault));
}

}  // namespace cipin::gui
