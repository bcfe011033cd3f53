// The side panel: its widgets and pictures, and how start-up ends without them.
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

#include "gui/main_window.h"
#include "gui/png_part.h"
#include "gui/png_writer.h"
#include "gui/side_panel.h"
#include "run_process.h"

using namespace cipin::gui;
using cipin::testing::process_result;
using cipin::testing::run_process;
using cipin::testing::write_png;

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

// Two ARGB32 pictures look the same: equal pixels, where any two fully transparent ones are equal
// whatever their colour.
bool looks_the_same(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      if (p != q && (qAlpha(p) != 0 || qAlpha(q) != 0)) return false;
    }
  }
  return true;
}

QByteArray asset(const QString& name) {
  QFile f(kAssets + "/" + name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// `png` with the width and height of its header replaced (and the header's CRC made right).
QByteArray with_png_size(QByteArray png, std::uint32_t width, std::uint32_t height) {
  for (auto [offset, value] : {std::pair{16, width}, std::pair{20, height}}) {
    for (int k = 0; k < 4; ++k) png[offset + k] = char(value >> (24 - 8 * k));
  }
  const std::uint32_t crc = crc32(png.mid(12, 17));  // over "IHDR" and its 13 bytes
  for (int k = 0; k < 4; ++k) png[29 + k] = char(crc >> (24 - 8 * k));
  return png;
}

// The headers of a 24-bit BMP of width × height pixels, without the pixels.
QByteArray bmp_header(std::int32_t width, std::int32_t height) {
  QByteArray bmp(54, '\0');
  auto put = [&](int offset, std::uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) bmp[offset + k] = char(value >> (8 * k));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  put(2, 54 + 3u * width * height, 4);
  put(10, 54, 4);  // where the pixels start
  put(14, 40, 4);  // BITMAPINFOHEADER
  put(18, std::uint32_t(width), 4);
  put(22, std::uint32_t(height), 4);
  put(26, 1, 2);   // planes
  put(28, 24, 2);  // bits a pixel
  return bmp;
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
      // `columns` characters wide: so many "0" fit it and one more does not; one line high.
      const QFontMetricsF metrics(label->font());
      QVERIFY(metrics.horizontalAdvance(QString(columns, '0')) <= label->width());
      QVERIFY(metrics.horizontalAdvance(QString(columns + 1, '0')) > label->width());
      QCOMPARE(label->height(), qCeil(metrics.lineSpacing()));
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

  // Each row spoils one picture of a complete working directory; start-up must end at once with
  // the true reason.
  void startup_ends_with_the_reason_data() {
    QTest::addColumn<QString>("kind");  // what becomes of `name`
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");  // the bytes written, or a link's target
    QTest::addColumn<QString>("line");
    auto row = [](const char* name, const char* kind, const char* file, const QByteArray& content,
                  const char* reason) {
      QTest::newRow(name) << QString(kind) << QString(file) << content
                          << QString("cannot load %1: %2").arg(file, reason);
    };
    const QByteArray png = asset("logo.png");
    row("only erweima.png.png", "rename", "erweima.png", "erweima.png.png", "file not found");
    row("a directory", "directory", "logo.png", {}, "is a directory");
    row("a FIFO", "fifo", "logo.png", {}, "not a regular file");
    row("a link to a device", "link", "logo.png", "/dev/zero", "not a regular file");
    row("a dangling link", "link", "erweima.png", "gone.png", "a link to a missing file");
    row("empty", "write", "logo.png", {}, "empty file");
    row("text", "write", "logo.png", "not a picture\n", "unsupported format");
    row("truncated png", "write", "logo.png", png.left(png.size() / 3), "damaged data");
    row("30000 x 30000 png", "write", "logo.png", with_png_size(png, 30000, 30000),
        "too large (30000 × 30000 pixels)");
    row("70000 x 1 png", "write", "logo.png", with_png_size(png, 70000, 1),
        "too large (70000 × 1 pixels)");
    // BMP has no decoder of parts: it is decoded whole, and 9000 × 9000 needs 309 MiB.
    row("9000 x 9000 bmp", "write", "logo.png", bmp_header(9000, 9000),
        "too large (9000 × 9000 pixels)");
  }

  void startup_ends_with_the_reason() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, line);
    QTemporaryDir dir;
    QFile::copy(kAssets + "/erweima.png", dir.filePath("erweima.png"));
    QFile::copy(kAssets + "/logo.png", dir.filePath("logo.png"));
    const QByteArray path = QFile::encodeName(dir.filePath(name));
    if (kind == "rename") {
      QVERIFY(QFile::rename(path, dir.filePath(content)));
    } else {
      QVERIFY(QFile::remove(path));
      if (kind == "directory") QVERIFY(QDir(dir.path()).mkdir(name));
      if (kind == "fifo") QCOMPARE(mkfifo(path.constData(), 0644), 0);
      if (kind == "link") QCOMPARE(symlink(content.constData(), path.constData()), 0);
      if (kind == "write") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
      }
    }
    process_result r = start_cipin(dir.path());
    QVERIFY2(!r.still_running, "start-up did not end");
    QCOMPARE(r.status, 1);
    QCOMPARE(QString::fromStdString(r.err), "cipin: " + line + "\n");
  }

  // A file the user may not read. Root reads everything, so as root the window is started as
  // the user nobody.
  void an_unreadable_picture_is_reported_as_such() {
    QTemporaryDir dir;
    QFile::copy(kAssets + "/erweima.png", dir.filePath("erweima.png"));
    QFile::copy(kAssets + "/logo.png", dir.filePath("logo.png"));
    QVERIFY(QFile(dir.filePath("logo.png")).setPermissions({}));
    std::vector<std::string> argv = {kCipin};
    if (geteuid() == 0) {
      if (QStandardPaths::findExecutable("setpriv").isEmpty()) QSKIP("no setpriv to drop root");
      const QString program = dir.filePath("cipin");
      QVERIFY(QFile::copy(QString::fromStdString(kCipin), program));
      const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
      QVERIFY(QFile(dir.path()).setPermissions(everyone));
      QVERIFY(QFile(program).setPermissions(everyone));
      QVERIFY(QFile(dir.filePath("erweima.png")).setPermissions(everyone));
      argv = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
              program.toStdString()};
    }
    process_result r =
        run_process(argv, "", dir.path().toStdString(),
                    {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=/nonexistent"}, 1500);
    QCOMPARE(r.status, 1);
    QVERIFY2(
        QString::fromStdString(r.err).endsWith("cipin: cannot load logo.png: permission denied\n"),
        r.err.c_str());
  }

  // A logo far larger than its label shows the part around its centre, exactly, and is never
  // decoded whole.
  void a_huge_logo_shows_its_centre_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("interlaced");
    QTest::newRow("png") << "png" << false;
    QTest::newRow("interlaced png") << "png" << true;
    QTest::newRow("jpeg") << "jpeg" << false;
  }

  void a_huge_logo_shows_its_centre() {
    QFETCH(QString, format);
    QFETCH(bool, interlaced);
    constexpr int kSide = 6000;
    // Blue, but red in the part a 200 × 100 label shows, whose first row is green.
    const QRect shown((kSide - 200) / 2, (kSide - 100) / 2, 200, 100);
    auto colour = [&](int x, int y) -> QRgb {
      if (!shown.contains(x, y)) return qRgb(0, 0, 255);
      return y == shown.top() ? qRgb(0, 255, 0) : qRgb(255, 0, 0);
    };
    QTemporaryDir dir;
    QFile::copy(kAssets + "/erweima.png", dir.filePath("erweima.png"));
    const std::string logo = QFile::encodeName(dir.filePath("logo.png")).toStdString();
    if (format == "png") {
      QVERIFY(write_png(logo, kSide, kSide, {PNG_COLOR_TYPE_RGB, 8, interlaced},
                        [&](int y, std::vector<int>& samples) {
                          for (int x = 0; x < kSide; ++x) {
                            const QRgb c = colour(x, y);
                            samples[3 * x] = qRed(c), samples[3 * x + 1] = qGreen(c),
                                        samples[3 * x + 2] = qBlue(c);
                          }
                        }));
    } else {
      QImage whole(kSide, kSide, QImage::Format_RGB32);
      whole.fill(QColor(0, 0, 255));
      QPainter(&whole).fillRect(shown, Qt::red);
      QVERIFY(whole.save(QString::fromStdString(logo), "JPEG", 95));
    }

    side_panel_pictures pictures;
    main_window w(std::tmpfile());
    side_panel panel = build_in(dir.path(), w, pictures);
    QCOMPARE(panel.error, QString());
    QCOMPARE(pictures.logo_file.size(), QSize(200, 100));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage seen = panel.logo->grab().toImage();
    if (format == "png") {
      for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
          if (seen.pixel(x, y) != colour(shown.left() + x, shown.top() + y)) {
            QFAIL(qPrintable(QString("pixel %1,%2 of the logo is wrong").arg(x).arg(y)));
          }
        }
      }
    } else {  // lossy: the middle of the part is red, no blue
      for (QPoint p : {QPoint(100, 50), QPoint(10, 10), QPoint(190, 90)}) {
        const QColor c = seen.pixelColor(p);
        QVERIFY2(c.red() > 200 && c.blue() < 60, qPrintable(c.name()));
      }
    }

    // The started window: its peak memory is that of a window with a small logo, not the
    // 137 MiB of the logo decoded whole.
    QDir(dir.path()).mkdir("small");
    QFile::copy(kAssets + "/logo.png", dir.filePath("small/logo.png"));
    QFile::copy(kAssets + "/erweima.png", dir.filePath("small/erweima.png"));
    process_result huge = start_cipin(dir.path());
    process_result small = start_cipin(dir.filePath("small"));
    QVERIFY2(huge.still_running && small.still_running, huge.err.c_str());
    const long extra_kb = huge.peak_rss_kb - small.peak_rss_kb;
    qInfo("peak memory above a small logo: %ld KiB", extra_kb);
    QVERIFY2(extra_kb < 24 * 1024, qPrintable(QString("%1 KiB more").arg(extra_kb)));
  }

  // The partial PNG decoder against Qt's whole one, over the colour types, bit depths and
  // interlacing that PNG has, on parts at the corners, the middle and the whole picture.
  void png_parts_equal_the_whole_picture_cut_data() {
    QTest::addColumn<int>("color_type");
    QTest::addColumn<int>("bit_depth");
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<bool>("keyed");  // with a transparent colour
    struct layout {
      const char* name;
      int color_type;
      int bit_depth;
    };
    for (auto [name, type, depth] :
         {layout{"rgb", PNG_COLOR_TYPE_RGB, 8}, layout{"rgba", PNG_COLOR_TYPE_RGBA, 8},
          layout{"rgba16", PNG_COLOR_TYPE_RGBA, 16}, layout{"grey", PNG_COLOR_TYPE_GRAY, 8},
          layout{"grey2", PNG_COLOR_TYPE_GRAY, 2}, layout{"grey16", PNG_COLOR_TYPE_GRAY, 16},
          layout{"grey+alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
          layout{"palette+tRNS", PNG_COLOR_TYPE_PALETTE, 8},
          layout{"palette4", PNG_COLOR_TYPE_PALETTE, 4}}) {
      for (bool interlaced : {false, true}) {
        QTest::addRow("%s%s", name, interlaced ? " interlaced" : "")
            << type << depth << interlaced << false;
      }
    }
    QTest::newRow("rgb+tRNS") << PNG_COLOR_TYPE_RGB << 8 << false << true;
    QTest::newRow("grey4+tRNS") << PNG_COLOR_TYPE_GRAY << 4 << true << true;
  }

  void png_parts_equal_the_whole_picture_cut() {
    QFETCH(int, color_type);
    QFETCH(int, bit_depth);
    QFETCH(bool, interlaced);
    QFETCH(bool, keyed);
    constexpr int kWidth = 333;
    constexpr int kHeight = 217;
    const int levels =
        color_type == PNG_COLOR_TYPE_PALETTE ? 1 << std::min(bit_depth, 4) : 1 << bit_depth;
    std::vector<png_color> palette;
    std::vector<png_byte> alpha;
    if (color_type == PNG_COLOR_TYPE_PALETTE) {
      for (int i = 0; i < levels; ++i) {
        palette.push_back({png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * 101)});
        alpha.push_back(png_byte(255 - i * 13));
      }
    }
    const png_color_16 key = {0, 1, 1, 1, 1};  // a colour (or grey level) the samples take
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.png");
    QVERIFY(write_png(
        path.toStdString(), kWidth, kHeight, {color_type, bit_depth, interlaced},
        [&](int y, std::vector<int>& samples) {
          for (int i = 0; i < int(samples.size()); ++i) {
            const std::uint64_t mixed =
                (std::uint64_t(y) << 32 | unsigned(i)) * 0x9E3779B97F4A7C15u;
            samples[i] = int((mixed >> 40) % unsigned(levels));
          }
        },
        palette, alpha, keyed ? &key : nullptr));
    const QImage whole = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(whole.size(), QSize(kWidth, kHeight));
    for (QRect part : {QRect(66, 58, 200, 100), QRect(0, 0, 1, 1), QRect(326, 212, 7, 5),
                       QRect(0, 0, kWidth, kHeight), QRect(5, 3, 1, 211)}) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QImage cut = read_png_part(file, part, kWidth);
      QCOMPARE(cut.format(), QImage::Format_ARGB32);
      QVERIFY2(looks_the_same(cut, whole.copy(part)), qPrintable(QString("part %1,%2 %3x%4")
                                                                     .arg(part.x())
                                                                     .arg(part.y())
                                                                     .arg(part.width())
                                                                     .arg(part.height())));
    }
  }
};

QTEST_MAIN(side_panel_test)
#include "side_panel_test.moc"
