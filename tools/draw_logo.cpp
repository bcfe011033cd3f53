// draw-logo OUT: draws cipin's logo (200 × 100 pixels) into the PNG file OUT.
// Run by scripts/make-assets; the result is committed as assets/logo.png.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: draw-logo OUT\n", stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  QImage image(200, 100, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  // Three bars of falling height: words ranked by frequency.
  const QColor bar(0xC6, 0x28, 0x28);
  const int heights[] = {64, 44, 28};
  for (int i = 0; i < 3; ++i) {
    QPainterPath path;
    path.addRoundedRect(QRectF(14 + i * 18, 82 - heights[i], 14, heights[i]), 3, 3);
    p.fillPath(path, QColor(bar.red(), bar.green(), bar.blue(), 255 - i * 60));
  }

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
  p.setPen(bar);
  p.drawText(QRect(72, 62, 124, 26), Qt::AlignCenter, QStringLiteral("cipin"));
  p.end();

  return image.save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
