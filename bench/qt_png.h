#pragma once

// The measure for PNG export: Qt's own PNG writer, given the surface as an
// Indexed8 QImage with the same colours and the alpha Export PNG gives the
// fourth bytes (128 and up opaque).

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include "texture/tdib.h"

namespace rastik {

inline QImage IndexedQImage(const TDIB& surface) {
  QImage image(surface.Width(), surface.Height(), QImage::Format_Indexed8);
  QList<QRgb> table;
  const Palette& p = surface.AppliedTable();
  for (int i = 0; i < kPaletteEntries; ++i) {
    const int fourth = p[4 * i + 3];
    table.push_back(qRgba(p[4 * i + 2], p[4 * i + 1], p[4 * i], fourth >= 128 ? 255 : (fourth * 255 + 64) / 128));
  }
  image.setColorTable(table);
  for (int y = 0; y < surface.Height(); ++y)
    for (int x = 0; x < surface.Width(); ++x) image.scanLine(y)[x] = static_cast<uchar>(surface.ReadPixel(x, y));
  return image;
}

// The PNG file's bytes, written into memory.
inline QByteArray QtPngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer device(&bytes);
  device.open(QIODevice::WriteOnly);
  QImageWriter writer(&device, "png");
  writer.write(image);
  return bytes;
}

}  // namespace rastik
