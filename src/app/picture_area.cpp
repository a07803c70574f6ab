#include "app/picture_area.h"

#include <QPainter>
#include <cmath>
#include <vector>

namespace rastik {

// The aspect ratio is a floating-point number and each scaled side is cut
// towards zero, so 128 x 93 is drawn 371 pixels high; QSize::scaled works in
// integers and would make it 372. Keep the floating-point rule.
QRect FitPictureRect(int w, int h, int cw, int ch) {
  if (w <= 0 || h <= 0) return {};
  const double aspect = static_cast<double>(w) / h;
  int width, height;
  if (w > h) {
    width = cw;
    height = static_cast<int>(std::trunc(cw / aspect));
    if (height > ch) {
      height = ch;
      width = static_cast<int>(std::trunc(ch * aspect));
    }
  } else {
    height = ch;
    width = static_cast<int>(std::trunc(ch * aspect));
    if (width > cw) {
      width = cw;
      height = static_cast<int>(std::trunc(cw / aspect));
    }
  }
  return QRect((cw - width) / 2, (ch - height) / 2, width, height);
}

PictureArea::PictureArea(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PictureArea::SetPicture(const TDIB& surface) {
  picture_.CopySurface(surface);
  target_ = FitPictureRect(picture_.Width(), picture_.Height(), width(), height());
  scaled_ = QImage();
  if (picture_.IsEmpty() || target_.isEmpty()) {
    update();
    return;
  }
  // Only the pixels that reach the screen are looked at, so a huge texture
  // costs no more to show than a 512 x 512 one.
  const Palette& table = picture_.AppliedTable();
  QRgb colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i + 0]);
  const int tw = target_.width();
  const int th = target_.height();
  std::vector<int> columns(tw);
  for (int x = 0; x < tw; ++x)
    columns[x] = static_cast<int>(static_cast<std::int64_t>(x) * picture_.Width() / tw);
  scaled_ = QImage(tw, th, QImage::Format_RGB32);
  for (int y = 0; y < th; ++y) {
    const int sy = static_cast<int>(static_cast<std::int64_t>(y) * picture_.Height() / th);
    auto* out = reinterpret_cast<QRgb*>(scaled_.scanLine(y));
    if (picture_.BitCount() == 8) {
      const std::uint8_t* row = picture_.Scanline(sy);
      for (int x = 0; x < tw; ++x) out[x] = colours[row[columns[x]]];
    } else {
      for (int x = 0; x < tw; ++x) out[x] = colours[picture_.ReadPixel(columns[x], sy) & 0xFF];
    }
  }
  update();
}

QImage PictureArea::Rendered() const {
  QImage image(size(), QImage::Format_RGB32);
  image.fill(palette().color(QPalette::Window));
  QPainter painter(&image);
  if (!scaled_.isNull()) painter.drawImage(target_.topLeft(), scaled_);
  return image;
}

void PictureArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!scaled_.isNull()) painter.drawImage(target_.topLeft(), scaled_);
}

}  // namespace rastik
