/*
 * Lists the places of a word in a text and exports them as TSV. The model owns the text and the
 * hits, and cuts a row's contexts from them through line() when a cell is asked for. Copying and
 * saving both collect row numbers and hand them to tsv(), which calls the same line() with the
 * same kContext, so exported contexts are as wide as those shown. Both leave tsv() uncalled when
 * there are no rows.
 */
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
#include <QTableView>
#include <QVBoxLayout>
#include <climits>
#include <cstdio>
#include <new>
#include <set>

#include "formats/analysis_formats.h"
#include "pictures/whole_file.h"

namespace cipin::gui {

context_model::context_model(std::string text, std::vector<text_hit> hits, QObject* parent)
    : QAbstractTableModel(parent), text_(std::move(text)), hits_(std::move(hits)) {}

int context_model::rowCount(const QModelIndex& parent) const {
  // A view counts rows in int: more places than that are not shown (nor copied or saved).
  return parent.isValid() ? 0 : static_cast<int>(std::min<std::size_t>(hits_.size(), INT_MAX));
}

// A valid parent is itself a cell, and cells of a flat table have no children, so the answer there
// is 0, as in rowCount.
int context_model::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

// `r` is not checked here: it must be below lines().
concordance_line context_model::line(std::size_t r, std::size_t context) const {
  return line_at(text_, hits_[r], context);
}

QVariant context_model::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int column = index.column();
  if (role == Qt::TextAlignmentRole) {
    // The word stands in one column between its contexts, the left one ending at it.
    const Qt::Alignment side[] = {Qt::AlignRight, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignLeft};
    // The column indexes the four entries directly, which relies on columnCount giving the view
    // columns 0 to 3.
    return QVariant::fromValue(side[column] | Qt::AlignVCenter);
  }
  if (role != Qt::DisplayRole) return {};
  const std::size_t r = static_cast<std::size_t>(index.row());
  // Answered before line() is called, so this column costs no cutting of contexts.
  if (column == 0) return QString::number(hits_[r].offset);
  const concordance_line l = line(r, context_dialog::kContext);
  const std::string& cell = column == 1 ? l.left : column == 2 ? l.word : l.right;
  return QString::fromStdString(cell);
}

QVariant context_model::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  const QString names[] = {QStringLiteral("位置"), QStringLiteral("上文"), QStringLiteral("词"),
                           QStringLiteral("下文")};
  return section >= 0 && section < 4 ? names[section] : QVariant();
}

// The model is a child of the dialog and lives as long as it. It is built first because the label
// below reads lines(), the full number of hits even where rowCount stops at INT_MAX.
context_dialog::context_dialog(const QString& word, std::string text, std::vector<text_hit> hits,
                               QWidget* parent)
    : QDialog(parent), model_(new context_model(std::move(text), std::move(hits), this)) {
  // Closing deletes the dialog, so it has to be created with new, and pointers to it must not be
  // used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("查看上下文：%1").arg(word));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      QStringLiteral("“%1”在文本框中出现 %2 次").arg(word).arg(qulonglong(model_->lines())), this));

  table_ = new QTableView(this);
  table_->setModel(model_);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->hide();
  table_->setWordWrap(false);
  // Widths are measured from the model's cells, so this has to follow setModel; the last column
  // then takes what width remains.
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

// Appends the rows in the order given to whatever start() returns; the byte array takes a copy, so
// the local string may go.
QByteArray context_dialog::tsv(const std::vector<std::size_t>& rows) const {
  kwic_writer writer(kContext, ranking_format::tsv);
  std::string text = writer.start();
  for (const std::size_t r : rows) writer.line(text, model_->line(r, kContext), kSourceName);
  return QByteArray(text.data(), qsizetype(text.size()));
}

void context_dialog::copy_rows() {
  // The selection lists rows in no promised order; the set puts them in table order, so choosing
  // row 7 and then row 2 copies 2 before 7.
  std::set<std::size_t> chosen;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
    chosen.insert(static_cast<std::size_t>(index.row()));
  }
  std::vector<std::size_t> rows(chosen.begin(), chosen.end());
  if (rows.empty()) {
    for (std::size_t r = 0; r < static_cast<std::size_t>(model_->rowCount()); ++r) {
      rows.push_back(r);
    }
  }
  // With an empty table the clipboard keeps what it held.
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
  // Running out of memory while the rows are gathered or written becomes a fault like a failed
  // write, so it is reported with the path instead of reaching application::notify.
  try {
    std::vector<std::size_t> rows;
    for (std::size_t r = 0; r < static_cast<std::size_t>(model_->rowCount()); ++r) {
      rows.push_back(r);
    }
    // Without rows the file is written empty, lacking even what start() would give.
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
