/*
 * Draws the program's icon in code, at seven sizes from 16 to 256 pixels, and sets it with the
 * title on QGuiApplication. ConfigureApplication needs that object to exist already, because Qt
 * allows no QPixmap before it.
 */
#include "app/application.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace rastik {

QImage PaintApplicationIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // What follows is laid out on a 64 x 64 grid; at size 16 one unit is a quarter of a pixel.
  p.scale(size / 64.0, size / 64.0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(34, 40, 52));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  // A 4 x 4 block of palette colours; the two middle tiles of the second row
  // are drawn lifted and crossed, the swap the tool undoes.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      const int index = row * 4 + col;
      // Hues start at 200 and wrap at 360: tile 8 gets (180 + 200) % 360 = 20.
      QColor colour = QColor::fromHsv((index * 360 / 16 + 200) % 360, 170, 235);
      QRectF cell(9 + col * 12, 9 + row * 12, 10, 10);
      if (row == 1 && (col == 1 || col == 2)) cell.translate(col == 1 ? 3 : -3, -3);
      p.setBrush(colour);
      p.drawRoundedRect(cell, 2, 2);
    }
  p.setPen(QPen(QColor(255, 255, 255), 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(23, 36), QPointF(38, 28));
  p.drawLine(QPointF(38, 28), QPointF(33, 27));
  p.drawLine(QPointF(38, 28), QPointF(36, 33));
  return image;
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(PaintApplicationIcon(size)));
  return icon;
}

void ConfigureApplication() {
  QGuiApplication::setApplicationName(kApplicationTitle);
  QGuiApplication::setWindowIcon(ApplicationIcon());
}

}  // namespace rastik
