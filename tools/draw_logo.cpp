// draw-logo OUT: draws cipin's logo (200 × 100 pixels) into the PNG file OUT.
// draw-logo --icon SIZE OUT: draws the application icon, the logo's mark without its words, as a
// SIZE × SIZE PNG.
// Run by scripts/make-assets; the results are committed in assets/.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cstdio>

namespace {

const QColor kBar(0xC6, 0x28, 0x28);

// Three bars of falling height, words ranked by frequency, in a 64 × 64 box at the painter's
// origin: the logo's mark.
void draw_bars(QPainter& p) {
  const int heights[] = {64, 44, 28};
  for (int i = 0; i < 3; ++i) {
    QPainterPath path;
    path.addRoundedRect(QRectF(i * 18, 64 - heights[i], 14, heights[i]), 3, 3);
    p.fillPath(path, QColor(kBar.red(), kBar.green(), kBar.blue(), 255 - i * 60));
  }
}

// The icon: the mark centred on a white rounded square, scaled to `size` pixels.
QImage draw_icon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 80.0, size / 80.0);
  QPainterPath square;
  square.addRoundedRect(QRectF(2, 2, 76, 76), 14, 14);
  p.fillPath(square, Qt::white);
  p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1.5));
  p.drawPath(square);
  p.translate(15, 8);
  draw_bars(p);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  const bool icon = argc == 4 && QByteArray(argv[1]) == "--icon";
  if (argc != 2 && !icon) {
    std::fputs("usage: draw-logo OUT\n       draw-logo --icon SIZE OUT\n", stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (icon) {
    const int size = QByteArray(argv[2]).toInt();
    if (size < 16 || size > 1024) {
      std::fputs("draw-logo: SIZE must be 16 to 1024\n", stderr);
      return 2;
    }
    return draw_icon(size).save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
  }

  QImage image(200, 100, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  p.save();
  p.translate(14, 18);
  draw_bars(p);
  p.restore();

  QFont han;
  han.setFamilies({"Noto Serif CJK SC", "Noto Sans CJK SC"});
  han.setPixelSize(40);
  han.setBold(true);
  p.setFont(han);
  p.setPen(QColor(0x21, 0x21, 0x21));
  p.drawText(QRect(72, 12, 124, 52), Qt::AlignCenter, QStringLiteral("词频"));

  QFont latin;
  latin.setFamilies({"DejaVu Sans", "Noto Sans CJK SC"});
  latin.setPixelSize(18);
  latin.setLetterSpacing(QFont::AbsoluteSpacing, 3);
  p.setFont(latin);
  p.setPen(kBar);
  p.drawText(QRect(72, 62, 124, 26), Qt::AlignCenter, QStringLiteral("cipin"));
  p.end();

  return image.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
