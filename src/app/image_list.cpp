/*
 * Draws the tool pictures in code, so no image files are needed. Each small function paints one
 * picture on a 16 x 16 grid, and Paint runs it and builds an icon with a normal and a disabled
 * form. MakeImageList gathers the results in a fixed order, which callers rely on because they
 * pick pictures by index.
 */
#include "app/image_list.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace rastik {
namespace {

QIcon Paint(const std::function<void(QPainter&)>& draw) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    // The painter must end before the image is read and copied below, hence the inner scope.
    QPainter p(&image);
    draw(p);
  }
  // Greyed clearly when disabled, also for the black pictures, which the
  // toolkit's own greying leaves nearly black.
  QImage disabled = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const QRgb c = disabled.pixel(x, y);
      // Squeezes brightness into 150 to 235: black (0) becomes 150, white (255) becomes 150 + 85 =
      // 235. Alpha drops to three quarters, 255 to 191, and a transparent ground stays at 0.
      const int grey = 150 + qGray(c) / 3;
      disabled.setPixel(x, y, qRgba(grey, grey, grey, qAlpha(c) * 3 / 4));
    }
  QIcon icon(QPixmap::fromImage(image));
  icon.addPixmap(QPixmap::fromImage(disabled), QIcon::Disabled);
  return icon;
}

void Sheet(QPainter& p) {
  p.setPen(QColor(64, 64, 64));
  p.setBrush(Qt::white);
  // With a pen, the outline reaches one pixel past the given size, here to x = 13 and y = 15,
  // still inside the image.
  p.drawRect(2, 0, 11, 15);
  p.setPen(QColor(90, 120, 200));
  for (int y = 3; y <= 12; y += 3) p.drawLine(4, y, 11, y);
}

void Folder(QPainter& p) {
  p.setPen(QColor(120, 90, 0));
  p.setBrush(QColor(230, 190, 40));
  p.drawPolygon(QPolygon({QPoint(0, 3), QPoint(5, 3), QPoint(6, 5), QPoint(13, 5), QPoint(13, 14),
                          QPoint(0, 14)}));
  p.setBrush(QColor(255, 220, 80));
  p.drawPolygon(QPolygon({QPoint(2, 8), QPoint(15, 8), QPoint(13, 14), QPoint(0, 14)}));
}

void Floppy(QPainter& p) {
  p.setPen(QColor(20, 20, 60));
  p.setBrush(QColor(40, 60, 140));
  p.drawRect(1, 1, 13, 13);
  p.setBrush(Qt::white);
  p.drawRect(4, 1, 7, 5);
  p.setBrush(QColor(180, 180, 190));
  p.drawRect(4, 9, 7, 5);
}

void Arrow(QPainter& p, bool up) {
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  QPolygon head({QPoint(8, 1), QPoint(14, 8), QPoint(2, 8)});
  QRect shaft(6, 8, 4, 7);
  if (!up) {
    // The up arrow mirrored about y = 8, so the tip moves from 1 to 15 while the head's base
    // stays.
    head = QPolygon({QPoint(8, 15), QPoint(14, 8), QPoint(2, 8)});
    shaft = QRect(6, 1, 4, 7);
  }
  p.drawPolygon(head);
  p.drawRect(shaft);
}

void Cross(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(3, 3, 12, 12);
  p.drawLine(12, 3, 3, 12);
}

void RedSquare(QPainter& p) {
  p.setPen(Qt::black);
  p.setBrush(QColor(220, 30, 30));
  p.drawRect(2, 2, 11, 11);
}

void GreenArrows(QPainter& p) {
  p.setPen(QColor(0, 90, 0));
  p.setBrush(QColor(40, 180, 40));
  // The second arrow is the first moved 8 pixels right; its points end at x = 15, the last column.
  for (int left : {0, 8}) {
    p.drawPolygon(QPolygon({QPoint(left + 3, 1), QPoint(left + 7, 6), QPoint(left + 5, 6),
                            QPoint(left + 5, 14), QPoint(left + 1, 14), QPoint(left + 1, 6),
                            QPoint(left, 6)}));
  }
}

}  // namespace

QList<QIcon> MakeImageList() {
  return {Paint(Sheet),
          Paint(Folder),
          Paint(Floppy),
          Paint([](QPainter& p) { Arrow(p, true); }),
          Paint([](QPainter& p) { Arrow(p, false); }),
          Paint(Cross),
          Paint(RedSquare),
          Paint(GreenArrows)};
}

}  // namespace rastik
