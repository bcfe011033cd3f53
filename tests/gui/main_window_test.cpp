// The window's widgets and the road of a press, on Qt's offscreen platform.
#include <unistd.h>
#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <memory>

#include "allocation_probe.h"
#include "gui/captured_streams.h"
#include "gui/context_dialog.h"
#include "gui/input_box.h"
#include "gui/main_window.h"
#include "gui/qt_translations.h"
#include "gui/result_slot.h"
#include "gui/save_files.h"
#include "gui/startup.h"

using cipin::left_out_words;
using cipin::gui::context_dialog;
using cipin::gui::main_window;
using cipin::gui::result_slot;
using cipin::gui::save_chart_of;
using cipin::gui::save_cloud_of;
using cipin::gui::save_table;

using cipin::gui::testing::captured_output;
using cipin::gui::testing::captured_stderr;

namespace {

QString slot_text(const main_window& w, int r) {
  return w.slot(r) && !w.slot(r)->isHidden() ? w.slot(r)->text() : QString();
}

QStringList shown_slots(const main_window& w) {
  QStringList texts;
  for (int r = 1; r <= 10; ++r) texts << slot_text(w, r);
  return texts;
}

QStringList slots_of(QStringList texts) {
  while (texts.size() < 10) texts << QString();
  return texts;
}

void press_with(main_window& w, const QString& text) {
  w.text_box()->setPlainText(text);
  QTest::mouseClick(w.count_button(), Qt::LeftButton);
}

}  // namespace

class main_window_test : public QObject {
  Q_OBJECT

 private slots:
  // The window is measured in the interface font that the program sets before making it.
  void initTestCase() { cipin::gui::choose_interface_font(); }

  void widgets_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");  // an empty size: checked separately
    QTest::addColumn<QString>("text");
    QTest::newRow("menu") << "menu"
                          << "window" << QRect(5, 5, 260, 480) << "";
    QTest::newRow("body1") << "body1"
                           << "window" << QRect(265, 5, 630, 480) << "";
    QTest::newRow("prompt") << "prompt"
                            << "body1" << QRect(10, 10, 0, 0) << "输入要查词频的文章:";
    QTest::newRow("shuru") << "shuru"
                           << "body1" << QRect(10, 40, 0, 0) << "在这里输入文本...";
    QTest::newRow("btn_cipin") << "btn_cipin"
                               << "body1" << QRect(500, 50, 0, 0) << "开始查词频";
  }

  void widgets() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    main_window w;
    QWidget* parts[] = {w.menu_panel(), w.body_panel(), w.prompt_label(), w.text_box(),
                        w.count_button()};
    const QStringList names = {"menu", "body1", "prompt", "shuru", "btn_cipin"};
    QWidget* widget = parts[names.indexOf(name)];
    QWidget* expected_parent = parent == "window" ? static_cast<QWidget*>(&w) : w.body_panel();
    QCOMPARE(widget->parentWidget(), expected_parent);
    QCOMPARE(widget->pos(), geometry.topLeft());
    if (!geometry.size().isEmpty()) QCOMPARE(widget->size(), geometry.size());
    if (auto* label = qobject_cast<QLabel*>(widget)) QCOMPARE(label->text(), text);
    if (auto* button = qobject_cast<QPushButton*>(widget)) QCOMPARE(button->text(), text);
    if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) QCOMPARE(box->toPlainText(), text);
    // The panels and the prompt are white; the box and the button keep the toolkit's look.
    if (name == "menu" || name == "body1" || name == "prompt") {
      QCOMPARE(widget->palette().color(widget->backgroundRole()), QColor(Qt::white));
    }
  }

  void window_itself() {
    main_window w;
    QCOMPARE(w.windowTitle(), QString("查词频"));
    QCOMPARE(w.size(), QSize(900, 500));
    QVERIFY(w.parentWidget() == nullptr);
    QCOMPARE(w.minimumSize(), QSize(0, 0));
    QCOMPARE(w.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(w.menu_panel()->autoFillBackground());
    QVERIFY(w.menu_panel()->children().isEmpty());
  }

  // The box is 60 characters wide and 15 lines high as a user sees it: a line of 60 "0" fits
  // and 61 wrap; 15 lines show whole and a 16th does not.
  void sizes_in_text_units_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("last_line");  // where the text ends, counted from 1
    QTest::addColumn<bool>("shown");     // whether that line shows whole
    QTest::newRow("60 zeros") << QString(60, '0') << 1 << true;
    QTest::newRow("61 zeros") << QString(61, '0') << 2 << true;
    QTest::newRow("15 lines") << QString("0\n").repeated(14) + "0" << 15 << true;
    QTest::newRow("16 lines") << QString("0\n").repeated(15) + "0" << 16 << false;
    QTest::newRow("15 lines of Chinese") << QString("中文\n").repeated(14) + "中文" << 15 << true;
    QTest::newRow("16 lines of Chinese") << QString("中文\n").repeated(15) + "中文" << 16 << false;
  }

  void sizes_in_text_units() {
    QFETCH(QString, text);
    QFETCH(int, last_line);
    QFETCH(bool, shown);
    main_window w;
    QPlainTextEdit* box = w.text_box();
    QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    box->setPlainText(text);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The caret after the text's last character, in the box's viewport, one line high.
    QTextCursor end(box->document());
    end.movePosition(QTextCursor::End);
    const QRect caret = box->cursorRect(end);
    const int margin = qCeil(box->document()->documentMargin());
    QCOMPARE(1 + (caret.top() - margin) / caret.height(), last_line);
    QCOMPARE(caret.bottom() < box->viewport()->height() - margin, shown);

    // The button holds two lines of ten characters; the prompt its whole text.
    const QFontMetricsF button_font(w.count_button()->font());
    QVERIFY(w.count_button()->width() >= 10 * button_font.horizontalAdvance('0'));
    QVERIFY(w.count_button()->height() >= 2 * button_font.lineSpacing());
    QCOMPARE(w.prompt_label()->size(), w.prompt_label()->sizeHint());
  }

  void first_press_counts_the_initial_text() {
    captured_output out;
    main_window w(out.file());
    QVERIFY(w.slot(1) == nullptr);
    QTest::mouseClick(w.count_button(), Qt::LeftButton);
    QCOMPARE(out.take(), QString("[('这里', 1), ('输入', 1), ('文本', 1)]\n"
                                 "['这里', '输入', '文本']\n['1', '1', '1']\n"));
    QCOMPARE(shown_slots(w), slots_of({"这里:1", "输入:1", "文本:1"}));
    QCOMPARE(w.text_box()->toPlainText(), QString("在这里输入文本..."));
  }

  void ten_words_then_the_same_text_again() {
    captured_output out;
    main_window w(out.file());
    const QString ten = "北京 上海 天津 重庆 广州 深圳 杭州 南京 武汉 成都 北京";
    press_with(w, ten);
    QCOMPARE(shown_slots(w), QStringList({"北京:2", "上海:1", "天津:1", "重庆:1", "广州:1",
                                          "深圳:1", "杭州:1", "南京:1", "武汉:1", "成都:1"}));
    result_slot* first = w.slot(1);
    out.take();
    press_with(w, ten);
    QCOMPARE(shown_slots(w), QStringList({"北京:4", "上海:2", "天津:2", "重庆:2", "广州:2",
                                          "深圳:2", "杭州:2", "南京:2", "武汉:2", "成都:2"}));
    QCOMPARE(w.slot(1), first);  // reused, not made again
    QCOMPARE(
        out.take(),
        QString("[('北京', 4), ('上海', 2), ('天津', 2), ('重庆', 2), ('广州', 2), ('深圳', 2), "
                "('杭州', 2), ('南京', 2), ('武汉', 2), ('成都', 2)]\n"
                "['北京', '上海', '天津', '重庆', '广州', '深圳', '杭州', '南京', '武汉', '成都']\n"
                "['4', '2', '2', '2', '2', '2', '2', '2', '2', '2']\n"));
  }

  // Line breaks of every kind, and a no-break space, part words in the box as in a file.
  void a_box_of_several_lines() {
    captured_output out;
    main_window w(out.file());
    press_with(w, QString::fromUtf8("北京\n上海\r\n北京\u00a0上海\u2028天津"));
    QCOMPARE(shown_slots(w), slots_of({"北京:2", "上海:2", "天津:1"}));
    QCOMPARE(out.take(), QString("[('北京', 2), ('上海', 2), ('天津', 1)]\n"
                                 "['北京', '上海', '天津']\n['2', '2', '1']\n"));
  }

  void nine_words_then_more_across_presses() {
    captured_output out;
    main_window w(out.file());
    press_with(w, "北京 上海 天津 重庆 广州 深圳 杭州 南京 武汉");
    QCOMPARE(shown_slots(w), slots_of({"北京:1", "上海:1", "天津:1", "重庆:1", "广州:1", "深圳:1",
                                       "杭州:1", "南京:1", "武汉:1"}));
    QCOMPARE(out.take().count('\n'), 3);
    press_with(w, "成都 西安 上海");
    QCOMPARE(shown_slots(w), QStringList({"上海:2", "北京:1", "天津:1", "重庆:1", "广州:1",
                                          "深圳:1", "杭州:1", "南京:1", "武汉:1", "成都:1"}));
    // A press of one-character tokens only changes nothing shown.
    press_with(w, "我 你 他");
    QCOMPARE(shown_slots(w).first(), QString("上海:2"));
    QCOMPARE(out.take().count('\n'), 6);
  }

  void slots_stack_wrap_and_fit_their_text() {
    captured_output out;
    main_window w(out.file());
    const QString long_word(150, QLatin1Char('x'));
    press_with(w, long_word + " 北京 上海");
    result_slot* first = w.slot(1);
    result_slot* second = w.slot(2);
    QCOMPARE(first->text(), long_word + ":1");
    QCOMPARE(first->pos(), QPoint(10, 300));
    QCOMPARE(w.slot(6)->pos(), QPoint(10, 370));
    QCOMPARE(w.slot(10)->pos(), QPoint(410, 370));
    const QFontMetrics metrics(first->font());
    QVERIFY(metrics.horizontalAdvance(first->text()) > result_slot::kWrapLength);
    QVERIFY(first->width() <= result_slot::kWrapLength);
    QVERIFY(first->height() >= 2 * metrics.height());
    // One line, as wide as the text (the line may be taller than the font's own: Chinese comes
    // from a fallback font).
    // (To the pixel: the fonts' own advances are summed unrounded, and rounded once.)
    const qreal text_width = QFontMetricsF(second->font()).horizontalAdvance(second->text());
    QVERIFY2(std::abs(second->width() - text_width) <= 1,
             qPrintable(QStringLiteral("%1 for %2").arg(second->width()).arg(text_width)));
    QVERIFY(second->height() >= metrics.height() && second->height() < 2 * metrics.height());
    // Later slots lie over earlier ones.
    const QObjectList order = w.body_panel()->children();
    for (int r = 1; r < 10; ++r) QVERIFY(order.indexOf(w.slot(r)) < order.indexOf(w.slot(r + 1)));
    QVERIFY(first->geometry().intersects(second->geometry()));
    // Slots keep the toolkit's label background on the white panel.
    QCOMPARE(first->palette().color(QPalette::Window),
             QApplication::palette().color(QPalette::Window));
    QVERIFY(first->autoFillBackground());
    QCOMPARE(first->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
  }

  void keyboard_and_accessibility() {
    captured_output out;
    main_window w(out.file());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.text_box()->setFocus();
    QTest::keyClick(w.text_box(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(out.take().count('\n'), 3);
    QCOMPARE(w.text_box()->toPlainText(), QString("在这里输入文本..."));
    QVERIFY(!w.text_box()->accessibleName().isEmpty());
    QCOMPARE(w.count_button()->accessibleName(), QString("开始查词频"));
    QCOMPARE(w.slot(3)->accessibleName(), QString("第3名"));
  }

  void unpaired_surrogates_reach_the_counter() {
    captured_output out;
    main_window w(out.file());
    QString text = QStringLiteral("北京");
    text += QChar(0xD800);
    text += QStringLiteral("上海 北京");
    text += QChar(0xDC00);
    press_with(w, text);
    QCOMPARE(out.take(), QString("[('北京', 2), ('上海', 1)]\n['北京', '上海']\n['2', '1']\n"));
    QCOMPARE(shown_slots(w), slots_of({"北京:2", "上海:1"}));
  }

  // Memory runs out for large blocks during a press of many words: the press ends alone, with one
  // line on standard error, and leaves the tally, the slots and the diagnostic lines as they were;
  // the window then counts on as if nothing had failed. (Each allocation of the tally failing in
  // turn is tested with the tally itself.)
  void a_failed_press_changes_nothing_data() {
    QTest::addColumn<int>("failing_from");
    QTest::addColumn<bool>("pressed_before");  // the failing text was counted once before
    QTest::newRow("a megabyte, while the words are added") << (1 << 20) << false;
    QTest::newRow("64 KiB, while the words are added") << (1 << 16) << false;
    QTest::newRow("4 KiB, while the words are added") << (1 << 12) << false;
    // The words' buffers are there from the press before; the ranking's table is not.
    QTest::newRow("256 KiB, once the words are in") << (1 << 18) << true;
  }
  void a_failed_press_changes_nothing() {
    QFETCH(int, failing_from);
    QFETCH(bool, pressed_before);
    const QString first = "北京 上海 天津 重庆 广州 深圳 杭州 南京 武汉 成都 北京";
    QString second;
    for (int i = 0; i < 40'000; ++i) second += QStringLiteral("w%1 上海 ").arg(i);

    captured_output reference_out;
    main_window reference(reference_out.file());
    press_with(reference, first);
    if (pressed_before) press_with(reference, second);
    press_with(reference, second);
    const QStringList slots_after = shown_slots(reference);
    reference_out.take();
    press_with(reference, second);
    const QString lines_after_another = reference_out.take();

    captured_output out;
    main_window w(out.file());
    press_with(w, first);
    if (pressed_before) press_with(w, second);
    const QStringList slots_before = shown_slots(w);
    out.take();
    const std::size_t words = w.tally().words(), distinct = w.tally().distinct_words();
    captured_stderr err;
    w.text_box()->setPlainText(second);
    cipin::testing::fail_allocations_from(static_cast<std::size_t>(failing_from));
    QTest::mouseClick(w.count_button(), Qt::LeftButton);
    cipin::testing::never_fail();
    QVERIFY(cipin::testing::allocation_failed());
    QCOMPARE(err.text(), QString("cipin: the count failed: std::bad_alloc\n"));
    QCOMPARE(shown_slots(w), slots_before);
    QCOMPARE(out.take(), QString());
    QCOMPARE(w.tally().words(), words);
    QCOMPARE(w.tally().distinct_words(), distinct);

    QTest::mouseClick(w.count_button(), Qt::LeftButton);
    QCOMPARE(shown_slots(w), slots_after);
    out.take();
    press_with(w, second);
    QCOMPARE(out.take(), lines_after_another);
  }

  // A paste for which the document could not get room is refused before the box changes, with
  // one line, and no exception crosses Qt's frames; the box keeps its text and its undo.
  void a_paste_without_room_leaves_the_box_as_it_was() {
    main_window w(std::tmpfile());
    const QString before = w.text_box()->toPlainText();
    const int undo_steps = w.text_box()->document()->availableUndoSteps();
    auto* clipboard_text = new QMimeData;
    clipboard_text->setText(QString(100'000, QChar(0x5317)));
    QGuiApplication::clipboard()->setMimeData(clipboard_text);
    w.text_box()->selectAll();
    captured_stderr err;
    cipin::testing::fail_allocations_from(100'000 * cipin::gui::kDocumentBytesPerCharacter);
    bool thrown = false;
    try {
      w.text_box()->paste();
    } catch (const std::bad_alloc&) {
      thrown = true;
    }
    cipin::testing::never_fail();
    QVERIFY(cipin::testing::allocation_failed());
    QVERIFY(!thrown);
    QCOMPARE(err.text(), QString("cipin: out of memory: what was being done is left undone\n"));
    QCOMPARE(w.text_box()->toPlainText(), before);
    QCOMPARE(w.text_box()->document()->availableUndoSteps(), undo_steps);
    w.text_box()->paste();
    QCOMPARE(w.text_box()->toPlainText().size(), 100'000);
  }

  // A right-to-left word keeps the count on its right: the pixels that change with the count
  // are the rightmost ones of the slot.
  void a_right_to_left_word_reads_word_then_count() {
    main_window w(std::tmpfile());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QString ten = "שלום";
    for (int i = 1; i < 10; ++i) ten += QStringLiteral(" w%1").arg(i);
    press_with(w, ten);
    QCOMPARE(slot_text(w, 1), QString("שלום:1"));
    const QImage once = w.slot(1)->grab().toImage();
    press_with(w, "שלום");
    QCOMPARE(slot_text(w, 1), QString("שלום:2"));
    const QImage twice = w.slot(1)->grab().toImage();
    QCOMPARE(once.size(), twice.size());
    int leftmost_change = once.width();
    for (int y = 0; y < once.height(); ++y) {
      for (int x = 0; x < once.width(); ++x) {
        if (once.pixel(x, y) != twice.pixel(x, y)) leftmost_change = std::min(leftmost_change, x);
      }
    }
    QVERIFY(leftmost_change < once.width());
    QVERIFY2(leftmost_change > once.width() * 2 / 3, qPrintable(QString::number(leftmost_change)));
  }

  void picture_after_a_press() {
    main_window w(std::tmpfile());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    press_with(w, "北京 上海 天津 重庆 广州 深圳 杭州 南京 武汉 成都 北京 " + QString(60, 'y'));
    QVERIFY(w.grab().save(QStringLiteral(CIPIN_TEST_OUTPUT_DIR "/main_window.png")));
  }

  // What the context menu saves: the whole tally as CSV (byte-order mark, CRLF) or TSV, in rank
  // order past the ten the slots show; the pictures of it; nothing to draw before a press.
  void saves_the_tally() {
    QTemporaryDir dir;
    main_window w(std::tmpfile());
    left_out_words left_out;
    QCOMPARE(save_cloud_of(w.tally(), dir.filePath("early.png"), left_out),
             QStringLiteral("there are no words to draw"));
    QVERIFY(!QFile::exists(dir.filePath("early.png")));
    QMenu* early = w.make_save_menu();
    for (QAction* a : early->actions()) QVERIFY(!a->isEnabled());
    delete early;
    const QStringList cities =
        QStringLiteral("上海 天津 重庆 广州 深圳 杭州 南京 武汉 成都 西安 苏州 长沙").split(' ');
    QString text;
    for (int i = 0; i < 12; ++i) text += (cities[i] + ' ').repeated(12 - i);
    press_with(w, text + QStringLiteral("北京，北京"));
    QCOMPARE(save_table(w.tally(), dir.filePath("table.tsv")), QString());
    QFile tsv(dir.filePath("table.tsv"));
    QVERIFY(tsv.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = tsv.readAll().split('\n');
    QCOMPARE(rows.size(), 14);  // 13 words and the end of the last line
    QCOMPARE(rows[0], QByteArray("上海\t12"));
    QCOMPARE(rows[11], QByteArray("北京\t2"));
    QCOMPARE(rows[12], QByteArray("长沙\t1"));
    QCOMPARE(save_table(w.tally(), dir.filePath("table.CSV")), QString());
    QFile csv(dir.filePath("table.CSV"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QVERIFY(csv.readAll().startsWith("\xEF\xBB\xBF上海,12\r\n天津,11\r\n"));
    QVERIFY(!save_table(w.tally(), dir.filePath("no/such/folder/t.csv")).isEmpty());
    QCOMPARE(save_cloud_of(w.tally(), dir.filePath("cloud.png"), left_out), QString());
    QCOMPARE(QImage(dir.filePath("cloud.png")).size(), QSize(1200, 800));
    QCOMPARE(save_chart_of(w.tally(), dir.filePath("chart.svg"), left_out), QString());
    QFile svg(dir.filePath("chart.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains(">上海</text>"));
    QVERIFY(left_out.undrawable.empty());
    // The menu itself: its three entries, in order.
    QMenu* menu = w.make_save_menu();
    QStringList entries;
    for (QAction* a : menu->actions()) {
      entries << a->text();
      QVERIFY(a->isEnabled());
    }
    QCOMPARE(entries, (QStringList{QStringLiteral("保存词频表…"), QStringLiteral("保存词云…"),
                                   QStringLiteral("保存柱状图…")}));
    delete menu;
  }

  // A word's contexts in a large paste: the table shows its rows from the text and the places
  // alone, a few bytes a place, never an item a cell; rows as cipin-cli's --kwic writes them.
  void contexts_of_a_frequent_word_cost_their_places() {
    main_window w(std::tmpfile());
    const QString sentence = QStringLiteral("北京欢迎你，我们爱北京。\n");
    constexpr int kTimes = 100000;
    w.text_box()->setPlainText(sentence.repeated(kTimes));
    cipin::testing::reset_peak();
    const std::size_t before = cipin::testing::live_bytes();
    w.show_context(QStringLiteral("北京"));
    auto* dialog = w.findChild<context_dialog*>();
    QVERIFY(dialog);
    const std::size_t text_bytes = static_cast<std::size_t>(sentence.toUtf8().size()) * kTimes;
    const std::size_t places = 2 * kTimes;
    QCOMPARE(static_cast<std::size_t>(dialog->model()->rowCount()), places);
    // The text once as UTF-8 and once more while it is copied out of the box, 24 bytes a place.
    QVERIFY2(cipin::testing::peak_bytes() - before < 3 * text_bytes + 32 * places + (16 << 20),
             qPrintable(QString::number(cipin::testing::peak_bytes() - before)));
    const QByteArray tsv = dialog->tsv({0, places - 1});
    // Twenty characters each side, line ends (the box's last among them) shown as spaces.
    const QString shown = sentence.repeated(3).replace('\n', ' ');
    const qsizetype length = sentence.size();
    QCOMPARE(QString::fromUtf8(tsv),
             QStringLiteral("文本框\t0\t\t北京\t%1\n文本框\t%2\t%3\t北京\t。 \n")
                 .arg(shown.mid(2, 20))
                 .arg(length * kTimes - 4)
                 .arg(shown.mid(3 * length - 4 - 20, 20)));
    dialog->close();
  }

  // Qt's own dialogs speak the system's language: under LANG=zh_CN.UTF-8 (a run of its own),
  // the save dialog's labels are Chinese, as the window's are.
  void the_save_dialog_speaks_the_system_language() {
    if (QLocale::system().name() != QStringLiteral("zh_CN")) QSKIP("needs LANG=zh_CN.UTF-8");
    QVERIFY(cipin::gui::install_qt_translations());
    main_window w(std::tmpfile());
    press_with(w, QStringLiteral("北京北京"));
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      for (const QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
      for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        texts << button->text();
      dialog->reject();
    });
    QMenu* menu = w.make_save_menu();
    menu->actions().first()->trigger();
    delete menu;
    QVERIFY2(texts.contains(QStringLiteral("文件名称(&N)：")), qPrintable(texts.join('|')));
    QVERIFY2(texts.contains(QStringLiteral("取消")), qPrintable(texts.join('|')));
  }
};

QTEST_MAIN(main_window_test)
#include "main_window_test.moc"
