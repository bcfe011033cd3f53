// The side panel: its widgets and pictures, and how start-up ends without them.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "gui/main_window.h"
#include "gui/side_panel.h"
#include "run_process.h"

using namespace cipin::gui;
using cipin::testing::process_result;
using cipin::testing::run_process;

namespace {

const std::string kCipin = CIPIN_PROGRAM;
const QString kAssets = QStringLiteral(CIPIN_ASSETS_DIR);

// A picture of one colour, with a differently coloured 2-pixel border, so a grab tells which
// part of it is shown.
QImage framed(QSize size, QColor fill, QColor border) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(border);
  QPainter(&image).fillRect(QRect(QPoint(2, 2), size - QSize(4, 4)), fill);
  return image;
}

std::uint32_t crc32(const QByteArray& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char byte : bytes) {
    crc ^= static_cast<unsigned char>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Builds the side panel of `w` with `dir` as the working directory, as start-up would there.
side_panel build_in(const QString& dir, main_window& w, side_panel_pictures& pictures) {
  const QString previous = QDir::currentPath();
  QDir::setCurrent(dir);
  side_panel panel = build_side_panel(w, pictures);
  QDir::setCurrent(previous);
  return panel;
}

// Starts cipin in `dir` on the offscreen platform: a started window keeps running and is
// killed after a second and a half.
process_result start_cipin(const QString& dir, const std::string& program = kCipin) {
  return run_process({program}, "", dir.toStdString(),
                     {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + dir.toStdString()}, 1500);
}

}  // namespace

class side_panel_test : public QObject {
  Q_OBJECT

 private slots:
  void widgets_of_the_panel() {
    QTemporaryDir dir;
    QFile::copy(kAssets + "/erweima.png", dir.filePath("erweima.png"));
    QFile::copy(kAssets + "/logo.png", dir.filePath("logo.png"));
    side_panel_pictures pictures;
    main_window w(std::tmpfile());
    side_panel panel = build_in(dir.path(), w, pictures);
    QCOMPARE(panel.error, QString());

    struct expected {
      QLabel* label;
      QPoint at;
    };
    for (auto [label, at] : {expected{panel.title, {45, 150}}, expected{panel.caption, {100, 450}},
                             expected{panel.erweima, {60, 280}}, expected{panel.logo, {35, 20}}}) {
      QCOMPARE(label->parentWidget(), static_cast<QWidget*>(&w));
      QCOMPARE(label->pos(), at);
    }
    QCOMPARE(panel.erweima->size(), QSize(150, 150));
    QCOMPARE(panel.logo->size(), QSize(200, 100));
    QCOMPARE(panel.erweima->pixmap().size(), QSize(150, 150));
    QCOMPARE(panel.logo->pixmap().size(), QSize(200, 100));

    // Made after `menu`, in the panel's order, so each is drawn over the white panel.
    const QObjectList order = w.children();
    QVERIFY(order.indexOf(w.menu_panel()) < order.indexOf(panel.title));
    QVERIFY(order.indexOf(panel.title) < order.indexOf(panel.caption));
    QVERIFY(order.indexOf(panel.caption) < order.indexOf(panel.erweima));
    QVERIFY(order.indexOf(panel.erweima) < order.indexOf(panel.logo));

    for (auto [label, text, points, columns] :
         {std::tuple{panel.title, "查词频", 25, 10}, std::tuple{panel.caption, "关于我", 15, 6}}) {
      QCOMPARE(label->text(), QString(text));
      QCOMPARE(label->font().families(),
               QStringList({"宋体", "SimSun", "Noto Serif CJK SC", "Noto Sans CJK SC"}));
      QCOMPARE(label->font().pointSize(), points);
      QCOMPARE(label->palette().color(QPalette::Window), QColor(Qt::white));
      const QFontMetrics metrics(label->font());
      QCOMPARE(label->width(), columns * metrics.horizontalAdvance('0'));
      QCOMPARE(label->height(), metrics.lineSpacing());
    }

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.grab().save(QStringLiteral(CIPIN_TEST_OUTPUT_DIR "/side_panel.png")));
  }

  void pictures_are_centred_and_unscaled() {
    QTemporaryDir dir;
    QFile::copy(kAssets + "/erweima.png", dir.filePath("erweima.png"));
    // A larger logo: only its middle part (red) shows; a smaller about picture sits centred.
    framed({400, 300}, Qt::red, Qt::blue).save(dir.filePath("logo.png"), "PNG");
    framed({50, 50}, Qt::green, Qt::blue).save(dir.filePath("erweima.png"), "PNG");
    side_panel_pictures pictures;
    main_window w(std::tmpfile());
    side_panel panel = build_in(dir.path(), w, pictures);
    QCOMPARE(panel.error, QString());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    const QImage logo = panel.logo->grab().toImage();
    for (QPoint p : {QPoint(0, 0), QPoint(199, 99), QPoint(100, 50)}) {
      QCOMPARE(QColor(logo.pixel(p)), QColor(Qt::red));
    }
    const QImage about = panel.erweima->grab().toImage();
    QCOMPARE(QColor(about.pixel(75, 75)), QColor(Qt::green));
    QCOMPARE(QColor(about.pixel(50, 50)), QColor(Qt::blue));  // the picture's corners...
    QCOMPARE(QColor(about.pixel(99, 99)), QColor(Qt::blue));  // ...50 px wide, centred
    const QColor background = QApplication::palette().color(QPalette::Window);
    QCOMPARE(QColor(about.pixel(49, 49)), background);
    QCOMPARE(QColor(about.pixel(100, 100)), background);
    QCOMPARE(QColor(about.pixel(140, 140)), background);
  }

  void startup_needs_both_pictures_in_the_working_directory() {
    QTemporaryDir empty;
    process_result none = start_cipin(empty.path());
    QCOMPARE(none.status, 1);
    QCOMPARE(QString::fromStdString(none.err),
             QString("cipin: cannot load erweima.png: file not found\n"));
    QVERIFY(!none.still_running);

    QTemporaryDir no_logo;
    QFile::copy(kAssets + "/erweima.png", no_logo.filePath("erweima.png"));
    process_result missing_logo = start_cipin(no_logo.path());
    QCOMPARE(missing_logo.status, 1);
    QCOMPARE(QString::fromStdString(missing_logo.err),
             QString("cipin: cannot load logo.png: file not found\n"));

    // Pictures beside the program do not count: only the working directory does.
    QTemporaryDir beside;
    QFile::copy(QString::fromStdString(kCipin), beside.filePath("cipin"));
    QFile(beside.filePath("cipin")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    QFile::copy(kAssets + "/erweima.png", beside.filePath("erweima.png"));
    QFile::copy(kAssets + "/logo.png", beside.filePath("logo.png"));
    process_result elsewhere = start_cipin(empty.path(), beside.filePath("cipin").toStdString());
    QCOMPARE(elsewhere.status, 1);
    QVERIFY(!elsewhere.still_running);

    QTemporaryDir both;
    QFile::copy(kAssets + "/erweima.png", both.filePath("erweima.png"));
    QFile::copy(kAssets + "/logo.png", both.filePath("logo.png"));
    process_result started = start_cipin(both.path());
    QVERIFY2(started.still_running, started.err.c_str());
  }

  void picture_format_comes_from_the_content() {
    QTemporaryDir dir;
    QFile::copy(kAssets + "/erweima.png", dir.filePath("erweima.png"));
    QImage(200, 100, QImage::Format_RGB32).save(dir.filePath("logo.png"), "JPEG");
    process_result jpeg = start_cipin(dir.path());
    QVERIFY2(jpeg.still_running, jpeg.err.c_str());
  }

  void bad_pictures_end_startup_cleanly_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QByteArray png;
    {
      QFile f(kAssets + "/logo.png");
      QVERIFY(f.open(QIODevice::ReadOnly));
      png = f.readAll();
    }
    QTest::newRow("text named logo.png")
        << QByteArray("not a picture\n") << "unsupported image format";
    QTest::newRow("truncated png") << png.left(png.size() / 3) << "";
    // A valid header declaring 30000 × 30000 pixels: refused by the allocation limit.
    QByteArray huge = png;
    for (int offset : {16, 20}) {  // IHDR width and height, big-endian
      huge[offset] = 0;
      huge[offset + 1] = 0;
      huge[offset + 2] = char(0x75);
      huge[offset + 3] = char(0x30);
    }
    const std::uint32_t crc = crc32(huge.mid(12, 17));  // over "IHDR" and its 13 bytes
    for (int k = 0; k < 4; ++k) huge[29 + k] = char(crc >> (24 - 8 * k));
    QTest::newRow("30000 x 30000 png") << huge << "";
  }

  void bad_pictures_end_startup_cleanly() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QFile::copy(kAssets + "/erweima.png", dir.filePath("erweima.png"));
    QFile logo(dir.filePath("logo.png"));
    QVERIFY(logo.open(QIODevice::WriteOnly));
    logo.write(content);
    logo.close();
    process_result r = start_cipin(dir.path());
    QCOMPARE(r.status, 1);
    const QString err = QString::fromStdString(r.err);
    QVERIFY2(err.startsWith("cipin: cannot load logo.png: "), r.err.c_str());
    QCOMPARE(err.count('\n'), 1);
    if (!reason.isEmpty()) QVERIFY2(err.contains(reason), r.err.c_str());
  }
};

QTEST_MAIN(side_panel_test)
#include "side_panel_test.moc"
