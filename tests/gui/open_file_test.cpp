// Files opened into the window (打开文件…, Ctrl+O, a drop), counted straight from the file when
// too large for the box, the user's own vocabulary chosen in 词典与规则…, and the inputs that are
// refused: on Qt's offscreen platform, against cipin-cli's own output for the same files.
#include <sys/stat.h>
#include <unicode/ucnv.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <cstdio>
#include <functional>
#include <string>

#include "gui/captured_streams.h"
#include "gui/file_count.h"
#include "gui/file_opening.h"
#include "gui/main_window.h"
#include "gui/rules_dialog.h"
#include "gui/startup.h"

using cipin::gui::main_window;
using cipin::gui::rules_dialog;

using cipin::gui::testing::captured_output;
using cipin::gui::testing::captured_stderr;

namespace {

std::string encoded(const std::string& utf8, const char* encoding) {
  std::string out(utf8.size() * 4 + 16, '\0');
  UErrorCode status = U_ZERO_ERROR;
  const int n = ucnv_convert(encoding, "UTF-8", out.data(), int(out.size()), utf8.data(),
                             int(utf8.size()), &status);
  out.resize(U_SUCCESS(status) ? std::size_t(n) : 0);
  return out;
}

void write_file(const QString& path, const std::string& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

// cipin-cli's standard output for `args`.
QString cli(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(CIPIN_CLI), args);
  p.waitForFinished(120000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// When the next modal message box comes up, `act` is done with it.
void when_asked(std::function<void(QMessageBox*)> act) {
  QTimer::singleShot(10, [act] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      act(box);
    } else {
      when_asked(act);
    }
  });
}

// The window's message boxes that are open, by their text.
QStringList open_boxes(const main_window& w) {
  QStringList texts;
  for (QMessageBox* box : w.findChildren<QMessageBox*>()) {
    if (box->isVisible()) texts << box->text();
  }
  return texts;
}

void close_boxes(const main_window& w) {
  for (QMessageBox* box : w.findChildren<QMessageBox*>()) box->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const std::string kArticle =
    "北京的人民热爱北京，上海的人民热爱上海。北京是首都，上海是城市。\n"
    "学生们学习中文，学生们学习数学。老师说学习很重要。我们都是学生。\n";

void press(main_window& w) { QTest::mouseClick(w.count_button(), Qt::LeftButton); }

}  // namespace

class open_file_test : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString at(const QString& name) const { return dir_.filePath(name); }

 private slots:
  void initTestCase() {
    cipin::gui::choose_interface_font();
    QVERIFY(dir_.isValid());
  }

  void cleanup() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMessageBox*>(top)) top->close();
    }
  }

  // The menu of the box starts with the two ways in; Ctrl+O is the window's.
  void the_box_menu_leads_with_the_ways_in() {
    main_window w;
    QCOMPARE(w.open_action()->text(), QString("打开文件…"));
    QCOMPARE(w.open_action()->shortcut(), QKeySequence(QKeySequence::Open));
    QVERIFY(w.actions().contains(w.open_action()));
    QCOMPARE(w.rules_action()->text(), QString("词典与规则…"));
    w.show();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20),
                            w.text_box()->viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(w.text_box()->viewport(), &click);
    QMenu* menu = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* m = qobject_cast<QMenu*>(top); m && m->isVisible()) menu = m;
    }
    QVERIFY(menu);
    const QList<QAction*> entries = menu->actions();
    QVERIFY(entries.size() > 3);
    QCOMPARE(entries[0], w.open_action());
    QCOMPARE(entries[1], w.rules_action());
    QVERIFY(entries[2]->isSeparator());
    QVERIFY(!entries[3]->isSeparator());  // Qt's own entries follow
    menu->close();
  }

  void a_file_goes_into_the_box_as_one_undoable_step_data() {
    QTest::addColumn<QByteArray>("bytes");
    const std::string text = "学生们学习中文。\n第二行：北京。";
    QTest::newRow("UTF-8") << QByteArray::fromStdString(text);
    QTest::newRow("UTF-8 with a mark") << QByteArray::fromStdString("\xEF\xBB\xBF" + text);
    QTest::newRow("UTF-16LE with a mark")
        << QByteArray::fromStdString("\xFF\xFE" + encoded(text, "UTF-16LE"));
    QTest::newRow("UTF-16BE with a mark")
        << QByteArray::fromStdString("\xFE\xFF" + encoded(text, "UTF-16BE"));
    QTest::newRow("UTF-32LE with a mark")
        << QByteArray::fromStdString(std::string("\xFF\xFE\0\0", 4) + encoded(text, "UTF-32LE"));
  }
  void a_file_goes_into_the_box_as_one_undoable_step() {
    QFETCH(QByteArray, bytes);
    const QString path = at("in.txt");
    write_file(path, bytes.toStdString());
    captured_stderr err;
    main_window w;
    w.open_path(path);
    QCOMPARE(w.text_box()->toPlainText(), QString("学生们学习中文。\n第二行：北京。"));
    QCOMPARE(err.lines(), QStringList());
    w.text_box()->undo();
    QCOMPARE(w.text_box()->toPlainText(), QString("在这里输入文本..."));
  }

  // A GB18030 file: the question offers GB18030, Return takes it, and the press counts what
  // cipin-cli counts of the file read in GB18030; declined, the box stays as it was.
  void a_legacy_encoding_is_offered() {
    const QString path = at("gb.txt");
    write_file(path, encoded(kArticle, "GB18030"));
    captured_output out;
    captured_stderr err;
    main_window w(out.file());
    QString asked;
    when_asked([&](QMessageBox* box) {
      asked = box->text();
      box->button(QMessageBox::NoButton);  // the default
      for (QAbstractButton* b : box->buttons()) {
        if (b->text() == "取消") b->click();
      }
    });
    w.open_path(path);
    QVERIFY2(asked.contains("GB18030"), qPrintable(asked));
    QCOMPARE(w.text_box()->toPlainText(), QString("在这里输入文本..."));
    when_asked([](QMessageBox* box) {
      QCOMPARE(box->defaultButton()->text(), QString("按 GB18030 打开"));
      QTest::keyClick(box, Qt::Key_Return);
    });
    w.open_path(path);
    QCOMPARE(w.text_box()->toPlainText(), QString::fromStdString(kArticle));
    press(w);
    QCOMPARE(out.take(), cli({"--encoding", "GB18030", path}));
    QCOMPARE(err.lines(), QStringList());
  }

  // Each input that cannot be opened: one message box, one line "cipin: PATH: REASON", the box
  // and the tally as they were, and the window goes on.
  void bad_inputs_get_one_box_and_one_line_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    write_file(at("binary.bin"), std::string("ELF\0\0\x01\x02text", 11));
    write_file(at("latin.txt"), "caf\xE9 \xFF\xFE\xFD but no Chinese at all in it");
    write_file(at("empty_middle.txt"), std::string(kArticle + std::string(1, '\0') + kArticle));
    {
      std::string large;
      while (large.size() <= cipin::gui::kBoxFileBytes) large += kArticle;
      write_file(at("large_binary.txt"), large + std::string(1, '\0') + kArticle);
    }
    QVERIFY(QDir(dir_.path()).mkpath("folder"));
    // Ten gigabytes that take no room: a sparse file.
    {
      QFile huge(at("huge.txt"));
      QVERIFY(huge.open(QIODevice::WriteOnly));
      QVERIFY(huge.resize(qint64(10) << 30));
    }
    QTest::newRow("a folder") << at("folder") << "Is a directory";
    QTest::newRow("a device") << "/dev/zero"
                              << "not a regular file";
    QTest::newRow("missing") << at("missing.txt") << "No such file or directory";
    QTest::newRow("binary") << at("binary.bin") << "not a text file: it holds a NUL character";
    QTest::newRow("a NUL among text")
        << at("empty_middle.txt") << "not a text file: it holds a NUL character";
    QTest::newRow("a NUL in a file too large for the box")
        << at("large_binary.txt") << "not a text file: it holds a NUL character";
    QTest::newRow("not UTF-8, no other encoding") << at("latin.txt") << "invalid UTF-8 at byte 3";
    QTest::newRow("10 GB") << at("huge.txt")
                           << "the file is 10737418240 bytes, more than the window counts (4 "
                              "GiB); cipin-cli counts files of any size";
  }
  void bad_inputs_get_one_box_and_one_line() {
    QFETCH(QString, path);
    QFETCH(QString, reason);
    write_file(at("initial.txt"), "在这里输入文本...");
    captured_output out;
    captured_stderr err;
    main_window w(out.file());
    press(w);
    QCOMPARE(out.take(), cli({at("initial.txt")}));
    w.open_path(path);
    QTRY_COMPARE(err.lines(), QStringList{"cipin: " + path + ": " + reason});
    QCOMPARE(open_boxes(w).size(), 1);
    QVERIFY(open_boxes(w).first().contains(reason));
    QCOMPARE(w.text_box()->toPlainText(), QString("在这里输入文本..."));
    QVERIFY(w.counting() == nullptr);
    close_boxes(w);
    press(w);
    QCOMPARE(out.take(), cli({at("initial.txt"), at("initial.txt")}).section('\n', 3));
  }

  // A drop of one file does what opening it does; several files, or a URL that is no local
  // file, are refused like a bad file.
  void a_drop_opens_the_file() {
    const QString path = at("dropped.txt");
    write_file(path, kArticle);
    captured_stderr err;
    main_window w;
    w.show();
    const auto drop = [&](const QList<QUrl>& urls) {
      auto* mime = new QMimeData;
      mime->setUrls(urls);
      QWidget* target = w.text_box()->viewport();
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &dropped);
      QVERIFY(dropped.isAccepted());
      delete mime;
    };
    drop({QUrl::fromLocalFile(path)});
    QTRY_COMPARE(w.text_box()->toPlainText(), QString::fromStdString(kArticle));
    w.text_box()->undo();
    QCOMPARE(w.text_box()->toPlainText(), QString("在这里输入文本..."));

    drop({QUrl::fromLocalFile(path), QUrl::fromLocalFile(at("other.txt"))});
    QTRY_COMPARE(err.lines().size(), 1);
    QCOMPARE(err.lines().last(),
             "cipin: " + path + " " + at("other.txt") + ": one file at a time can be opened");
    QCOMPARE(open_boxes(w).size(), 1);
    close_boxes(w);
    drop({QUrl("https://example.org/a.txt")});
    QTRY_COMPARE(err.lines().size(), 2);
    QCOMPARE(err.lines().last(), QString("cipin: https://example.org/a.txt: not a local file"));
    QCOMPARE(w.text_box()->toPlainText(), QString("在这里输入文本..."));
    close_boxes(w);
  }

  // A file larger than the box holds is counted from the file, behind a progress dialog, while
  // the window serves its events; the press gives cipin-cli's lines for the file, after the
  // presses before it; cancelled, it adds nothing.
  void a_large_file_is_counted_from_the_file() {
    const QString path = at("large.txt");
    {
      QFile bench(QStringLiteral(CIPIN_BENCH_TEXT));
      QVERIFY(bench.open(QIODevice::ReadOnly));
      const QByteArray text = bench.readAll();
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      while (f.size() <= qint64(cipin::gui::kBoxFileBytes)) f.write(text);
    }
    write_file(at("first.txt"), kArticle);
    captured_output out;
    captured_stderr err;
    main_window w(out.file());
    w.show();
    w.text_box()->setPlainText(QString::fromStdString(kArticle));
    press(w);
    out.take();

    w.open_path(path);
    QVERIFY(w.counting() != nullptr);
    QVERIFY(w.progress()->isVisible());
    QVERIFY(w.progress()->labelText().contains("large.txt"));
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    QTRY_VERIFY_WITH_TIMEOUT(w.counting() == nullptr, 60000);
    QVERIFY2(ticks > 0, "the window served no event while it counted");
    QCOMPARE(out.take(), cli({"-j", "2", at("first.txt"), path}).section('\n', 3));
    QCOMPARE(w.text_box()->toPlainText(), QString());
    QCOMPARE(w.text_box()->placeholderText(), QString("已从文件查词频：large.txt"));
    QCOMPARE(err.lines(), QStringList());

    // Cancelled by its button, or by Escape.
    const std::size_t words = w.tally().words();
    w.open_path(path);
    QVERIFY(w.counting() != nullptr);
    QTest::keyClick(w.progress(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(w.counting() == nullptr, 60000);
    QCOMPARE(w.tally().words(), words);
    w.open_path(path);
    QVERIFY(w.counting() != nullptr);
    const QList<QPushButton*> buttons = w.progress()->findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->text(), QString("取消"));
    buttons.first()->click();
    QTRY_VERIFY_WITH_TIMEOUT(w.counting() == nullptr, 60000);
    QCOMPARE(w.tally().words(), words);
    QCOMPARE(out.take(), QString());
    QCOMPARE(err.lines(), QStringList());
    QCOMPARE(open_boxes(w), QStringList());
  }

  // A file cut short by another program while the window counts it adds nothing and says why.
  void a_file_cut_short_while_counted_adds_nothing() {
    const QString path = at("shrinking.txt");
    {
      std::string text;
      while (text.size() < (std::size_t{64} << 20)) text += kArticle;
      write_file(path, text);
    }
    captured_output out;
    captured_stderr err;
    main_window w(out.file());
    w.show();
    w.open_path(path);
    QVERIFY(w.counting() != nullptr);
    QVERIFY(QFile::resize(path, 1 << 20));
    QTRY_VERIFY_WITH_TIMEOUT(w.counting() == nullptr, 60000);
    QCOMPARE(err.lines().size(), 1);
    QVERIFY2(
        err.lines().first().startsWith("cipin: " + path + ": the file shrank while it was read ("),
        qPrintable(err.lines().first()));
    QCOMPARE(open_boxes(w).size(), 1);
    QCOMPARE(w.tally().words(), std::size_t(0));
    QCOMPARE(out.take(), QString());
    close_boxes(w);
  }

  // A user dictionary and stop words chosen in the dialog change the next press as --dict and
  // --stopwords change cipin-cli's; a refused file leaves the choice before it in force.
  void the_users_words_change_the_next_press() {
    write_file(at("article.txt"), kArticle);
    write_file(at("dict.txt"), "学生们学习 10\n热爱北京 5 v\n");
    write_file(at("stop.txt"), "\xEF\xBB\xBF上海\r\n学习\r\n");
    write_file(at("bad_dict.txt"), "好词 10\n\xFF\xFE 3\n");
    captured_output out;
    captured_stderr err;
    main_window w(out.file());
    w.show();
    QTest::keyClick(&w, Qt::Key_Escape);  // nothing open: nothing happens
    w.rules_action()->trigger();
    auto* dialog = w.findChild<rules_dialog*>();
    QVERIFY(dialog && dialog->isVisible());
    dialog->path_field(rules_dialog::dictionary)->setText(at("dict.txt"));
    dialog->path_field(rules_dialog::stop_words)->setText(at("stop.txt"));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QVERIFY(!dialog->isVisible());
    // The window says from when the choice holds.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString("从下一次查词频起，按所选的词典与规则查词频"));
    w.text_box()->setPlainText(QString::fromStdString(kArticle));
    press(w);
    QCOMPARE(out.take(),
             cli({"--dict", at("dict.txt"), "--stopwords", at("stop.txt"), at("article.txt")}));

    // Refused in the dialog: its message box names the reason, the dialog stays open.
    w.rules_action()->trigger();
    auto* again = w.findChildren<rules_dialog*>().last();
    QCOMPARE(again->path_field(rules_dialog::dictionary)->text(), at("dict.txt"));
    again->path_field(rules_dialog::dictionary)->setText(at("bad_dict.txt"));
    again->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    QVERIFY(again->isVisible());
    QMessageBox* refusal = again->findChild<QMessageBox*>();
    QVERIFY(refusal && refusal->isVisible());
    QVERIFY2(refusal->text().contains(at("bad_dict.txt") + ":2: invalid UTF-8 at byte 10"),
             qPrintable(refusal->text()));
    refusal->close();
    again->reject();
    QCOMPARE(w.vocabulary()->files().dictionaries,
             std::vector<std::string>{at("dict.txt").toStdString()});

    // A bad dictionary: the reason, and the words before it still cut and left out.
    QCOMPARE(w.set_vocabulary({cipin::script::automatic, "", {at("bad_dict.txt").toStdString()}}),
             at("bad_dict.txt") + ":2: invalid UTF-8 at byte 10");
    QCOMPARE(err.lines().last(), "cipin: " + at("bad_dict.txt") + ":2: invalid UTF-8 at byte 10");
    press(w);
    QCOMPARE(out.take(), cli({"--dict", at("dict.txt"), "--stopwords", at("stop.txt"),
                              at("article.txt"), at("article.txt")})
                             .section('\n', 3));
  }

  // The script chosen in the dialog decides the cut of a traditional text as --script does; a
  // main dictionary with a malformed line is refused with cipin-cli's reason.
  void the_script_and_a_bad_main_dictionary() {
    const std::string traditional = "這個學生說，這個學習很重要。我們學習中文，學生們學習數學。\n";
    write_file(at("tw.txt"), traditional);
    write_file(at("bad_main.txt"), "北京 100 ns\n上海 x ns\n");
    for (int choice = 0; choice < 3; ++choice) {
      const char* option = choice == 0 ? "auto" : choice == 1 ? "simplified" : "traditional";
      captured_output out;
      captured_stderr err;
      main_window w(out.file());
      w.show();
      w.rules_action()->trigger();
      auto* dialog = w.findChild<rules_dialog*>();
      dialog->script_choice()->setCurrentIndex(choice);
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      w.open_path(at("tw.txt"));
      press(w);
      QCOMPARE(out.take(), cli({"--script", option, at("tw.txt")}));

      QCOMPARE(w.set_vocabulary({cipin::script::automatic, at("bad_main.txt").toStdString()}),
               at("bad_main.txt") + ":2: the frequency \"x\" is not a whole number");
      QCOMPARE(w.vocabulary()->files().text_script, choice == 0   ? cipin::script::automatic
                                                    : choice == 1 ? cipin::script::simplified
                                                                  : cipin::script::traditional);
    }
  }

  // A main dictionary is compiled in memory: nothing is written to the cache folder.
  void a_main_dictionary_is_not_kept() {
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    write_file(at("article.txt"), kArticle);
    write_file(at("main.txt"), "北京 100 ns\n上海 100 ns\n人民热爱 50 n\n学生们 50 n\n学习 30 v\n");
    captured_output out;
    main_window w(out.file());
    QCOMPARE(w.set_vocabulary({cipin::script::automatic, at("main.txt").toStdString()}), QString());
    w.text_box()->setPlainText(QString::fromStdString(kArticle));
    press(w);
    QCOMPARE(QDir(cache.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    qunsetenv("XDG_CACHE_HOME");
    QCOMPARE(out.take(), cli({"--main-dict", at("main.txt"), at("article.txt")}));
  }
};

QTEST_MAIN(open_file_test)
#include "open_file_test.moc"
