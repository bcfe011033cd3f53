/*
 * Builds a form with one row per file kind and a script choice, and turns what it shows into a
 * vocabulary_files value. The widgets are the only store of the choices: choose() writes a picked
 * path into a field, files() reads the fields afresh, and accept() hands that result to the
 * callback and closes only on an empty reply. Rows, texts and fields are all indexed by file_kind,
 * so their orders must agree.
 */
#include "gui/rules_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace cipin::gui {
namespace {

struct kind_text {
  const char* label;
  const char* option;  // cipin-cli's, whose format the file has
};
// Indexed by file_kind: an entry out of the enum's order would put one kind's label on a field
// that files() still reads as another.
constexpr kind_text kKindTexts[rules_dialog::kKinds] = {{"用户词典", "--dict"},
                                                        {"主词典", "--main-dict"},
                                                        {"整体保留的短语", "--keep-whole"},
                                                        {"停用词", "--stopwords"},
                                                        {"合并表", "--merge"}};

// In the order of the items added to script_, whose current index is used directly as an index
// here.
constexpr script kScripts[] = {script::automatic, script::simplified, script::traditional};

// A field holds one path, so a list is shown by its first entry, and an empty list as an empty
// field.
QString shown(const std::vector<std::string>& paths) {
  return paths.empty() ? QString() : QFile::decodeName(paths.front().c_str());
}

// The inverse of shown(): a list of one path in the file system's encoding, or an empty list when
// the field is empty or holds only spaces.
std::vector<std::string> taken(const QLineEdit* field) {
  const QString path = field->text().trimmed();
  if (path.isEmpty()) return {};
  return {QFile::encodeName(path).toStdString()};
}

}  // namespace

rules_dialog::rules_dialog(const vocabulary_files& chosen,
                           std::function<QString(const vocabulary_files&)> apply, QWidget* parent)
    : QDialog(parent), apply_(std::move(apply)) {
  setWindowTitle(QStringLiteral("词典与规则"));
  auto* form = new QFormLayout;
  // In file_kind order, since k picks both the starting text here and the field in paths_.
  const QString in_force[kKinds] = {
      shown(chosen.dictionaries), QFile::decodeName(chosen.main_dictionary.c_str()),
      shown(chosen.kept_phrases), shown(chosen.stop_words), shown(chosen.merge_tables)};
  for (int k = 0; k < kKinds; ++k) {
    auto* row = new QHBoxLayout;
    paths_[k] = new QLineEdit(in_force[k]);
    paths_[k]->setPlaceholderText(QStringLiteral("不用"));
    paths_[k]->setClearButtonEnabled(true);
    paths_[k]->setAccessibleName(QString::fromUtf8(kKindTexts[k].label));
    paths_[k]->setToolTip(QStringLiteral("格式同 cipin-cli %1").arg(kKindTexts[k].option));
    paths_[k]->setMinimumWidth(320);
    auto* pick = new QPushButton(QStringLiteral("选择…"));
    // Buttons in a dialog are auto-default otherwise, and Enter in a path field could then open
    // the file picker instead of confirming.
    pick->setAutoDefault(false);
    // k is captured by value because the click comes long after the loop has ended.
    connect(pick, &QPushButton::clicked, this, [this, k] { choose(file_kind(k)); });
    row->addWidget(paths_[k]);
    row->addWidget(pick);
    form->addRow(QString::fromUtf8(kKindTexts[k].label) + QStringLiteral("："), row);
  }
  script_ = new QComboBox;
  script_->addItems({QStringLiteral("自动"), QStringLiteral("简体"), QStringLiteral("繁体")});
  // With no match the combo box stays on its first item, the automatic script.
  for (int i = 0; i < 3; ++i) {
    if (kScripts[i] == chosen.text_script) script_->setCurrentIndex(i);
  }
  script_->setAccessibleName(QStringLiteral("文字"));
  form->addRow(QStringLiteral("文字："), script_);

  auto* note = new QLabel(QStringLiteral("从下一次查词频起生效，只在这次运行中有效，不保存。"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  connect(buttons, &QDialogButtonBox::accepted, this, &rules_dialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &rules_dialog::reject);
  // The widgets above were mostly made without a parent; adding their layouts to this one makes
  // the dialog own them.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(buttons);
}

vocabulary_files rules_dialog::files() const {
  vocabulary_files files;
  // currentIndex() is -1 when nothing is selected; max turns that into 0, the automatic script.
  files.text_script = kScripts[std::max(0, script_->currentIndex())];
  files.dictionaries = taken(paths_[dictionary]);
  const std::vector<std::string> main = taken(paths_[main_dictionary]);
  // This member is a single path, not a list, so an empty field leaves it as vocabulary_files
  // initialises it.
  if (!main.empty()) files.main_dictionary = main.front();
  files.kept_phrases = taken(paths_[kept_phrases]);
  files.stop_words = taken(paths_[stop_words]);
  files.merge_tables = taken(paths_[merge_table]);
  return files;
}

void rules_dialog::choose(file_kind kind) {
  QFileDialog dialog(this, QStringLiteral("选择%1").arg(QString::fromUtf8(kKindTexts[kind].label)));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("文本文件 (*.txt)"), QStringLiteral("所有文件 (*)")});
  const QString now = paths_[kind]->text().trimmed();
  if (now.isEmpty()) {
    dialog.setDirectory(QDir::home());
  } else {
    dialog.selectFile(now);
  }
  // Cancelling leaves the field as it was. A picked path only changes the field; it takes effect
  // through accept().
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  paths_[kind]->setText(dialog.selectedFiles().first());
}

void rules_dialog::accept() {
  const QString refused = apply_(files());
  if (refused.isEmpty()) {
    QDialog::accept();
    return;
  }
  // open() returns at once, so the box must outlive this function: it lives on the heap and
  // deletes itself when closed.
  auto* box =
      new QMessageBox(QMessageBox::Warning, QStringLiteral("无法使用"),
                      QStringLiteral("这个文件不能用：\n%1").arg(refused), QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace cipin::gui
