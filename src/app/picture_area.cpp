/*
 * Keeps a copy of a surface and turns the part that reaches the screen into a ready image, so
 * painting only has to copy that image to its place. A new picture, zoom, scroll position or
 * widget size goes through Relayout, which settles the scroll bars and then has the image made,
 * either fitted or zoomed. The image and its target rectangle are made together, and PixelAt reads
 * them back to turn mouse positions into texture pixels. The scroll bars and the stored scroll
 * position mirror each other, with signals blocked while the bars are being set.
 */
#include "app/picture_area.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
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
    // Too high for the area, so the height decides instead: 200 x 100 in 300 x 100 first gives 300
    // x 150, then 200 x 100, placed 50 from the left.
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
  // Qt fills the background before paintEvent, which draws nothing outside the picture.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  // Without tracking, move events come only while a button is held, and Hovered would stay silent.
  setMouseTracking(true);
  horizontal_ = new QScrollBar(Qt::Horizontal, this);
  vertical_ = new QScrollBar(Qt::Vertical, this);
  horizontal_->setObjectName("PictureHorizontalScroll");
  vertical_->setObjectName("PictureVerticalScroll");
  for (QScrollBar* bar : {horizontal_, vertical_}) {
    bar->hide();
    connect(bar, &QScrollBar::valueChanged, this,
            [this] { ScrollTo(QPoint(horizontal_->value(), vertical_->value())); });
  }
}

void PictureArea::SetPicture(const TDIB& surface) {
  picture_.CopySurface(surface);
  const Palette& table = picture_.AppliedTable();
  // Four bytes per entry with blue first: entry 1 takes red, green and blue from bytes 6, 5 and 4.
  // The table must be filled before Relayout, which bakes these colours into the image.
  for (int i = 0; i < 256; ++i) colours_[i] = qRgb(table[4 * i + 2], table[4 * i + 1], table[4 * i + 0]);
  Relayout();
}

QRgb PictureArea::Colour(std::int32_t x, std::int32_t y) const {
  // At 8 bits the scanline byte is the index itself; other depths go through ReadPixel, masked so
  // the index stays within the 256 colours.
  if (picture_.BitCount() == 8) return colours_[picture_.Scanline(y)[x]];
  return colours_[picture_.ReadPixel(x, y) & 0xFF];
}

// Only the pixels that reach the screen are looked at, so a huge texture
// costs no more to show than a 512 x 512 one.
void PictureArea::MakeFitted() {
  target_ = FitPictureRect(picture_.Width(), picture_.Height(), width(), height());
  scaled_ = QImage();
  if (picture_.IsEmpty() || target_.isEmpty()) return;
  const int tw = target_.width();
  const int th = target_.height();
  // The source column of each screen column, worked out once for all rows. A picture 4 wide drawn
  // 10 wide reads columns 0 0 0 1 1 2 2 2 3 3; the last is always below the picture's width.
  std::vector<int> columns(tw);
  for (int x = 0; x < tw; ++x)
    columns[x] = static_cast<int>(static_cast<std::int64_t>(x) * picture_.Width() / tw);
  scaled_ = QImage(tw, th, QImage::Format_RGB32);
  for (int y = 0; y < th; ++y) {
    const int sy = static_cast<int>(static_cast<std::int64_t>(y) * picture_.Height() / th);
    auto* out = reinterpret_cast<QRgb*>(scaled_.scanLine(y));
    if (picture_.BitCount() == 8) {
      const std::uint8_t* row = picture_.Scanline(sy);
      for (int x = 0; x < tw; ++x) out[x] = colours_[row[columns[x]]];
    } else {
      for (int x = 0; x < tw; ++x) out[x] = Colour(columns[x], sy);
    }
  }
}

QSize PictureArea::ZoomedSize() const {
  // A default QSize is -1 x -1, so for an empty picture the scroll clamps to 0 and MakeZoomed gets
  // an empty target.
  if (zoom_ == kFit || picture_.IsEmpty()) return {};
  // Scroll bars count in int; a texture wider than that at a zoom is cut.
  constexpr std::int64_t kMax = 1 << 30;
  return QSize(int(std::min<std::int64_t>(std::int64_t{picture_.Width()} * zoom_, kMax)),
               int(std::min<std::int64_t>(std::int64_t{picture_.Height()} * zoom_, kMax)));
}

// The part of the area the picture is drawn in: all of it, less the scroll
// bars a picture larger than the area needs.
QRect PictureArea::Viewport() const {
  // Depends on the bars' visibility and geometry, so Relayout sets both before it asks for this.
  return QRect(0, 0, width() - (vertical_->isVisible() ? vertical_->width() : 0),
               height() - (horizontal_->isVisible() ? horizontal_->height() : 0));
}

void PictureArea::ClampScroll() {
  const QSize zoomed = ZoomedSize();
  const QRect view = Viewport();
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow,
  // when the picture is smaller than the viewport.
  scroll_.setX(std::clamp(scroll_.x(), 0, std::max(0, zoomed.width() - view.width())));
  scroll_.setY(std::clamp(scroll_.y(), 0, std::max(0, zoomed.height() - view.height())));
}

void PictureArea::MakeZoomed() {
  const QRect view = Viewport();
  const QSize zoomed = ZoomedSize();
  target_ = QRect(0, 0, std::min(view.width(), zoomed.width() - scroll_.x()),
                  std::min(view.height(), zoomed.height() - scroll_.y()));
  scaled_ = QImage();
  if (target_.isEmpty()) return;
  scaled_ = QImage(target_.size(), QImage::Format_RGB32);
  for (int y = 0; y < target_.height(); ++y) {
    // Dividing after adding the scroll lets a texture pixel be cut at the edge: at zoom 4 and
    // scroll 10, rows 0 and 1 show texture row 2, and row 2 starts texture row 3.
    const std::int32_t ty = (scroll_.y() + y) / zoom_;
    auto* out = reinterpret_cast<QRgb*>(scaled_.scanLine(y));
    for (int x = 0; x < target_.width(); ++x) out[x] = Colour((scroll_.x() + x) / zoom_, ty);
  }
}

void PictureArea::Relayout() {
  if (zoom_ == kFit) {
    horizontal_->hide();
    vertical_->hide();
    MakeFitted();
    update();
    return;
  }
  // A bar along one side takes room from the other, so ask twice.
  const QSize zoomed = ZoomedSize();
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  bool wide = false, tall = false;
  // With bars 16 thick, 490 x 600 in a 500 x 500 area first needs only the vertical bar; that
  // leaves 484 across, so the second pass adds the horizontal one.
  for (int pass = 0; pass < 2; ++pass) {
    wide = zoomed.width() > width() - (tall ? extent : 0);
    tall = zoomed.height() > height() - (wide ? extent : 0);
  }
  horizontal_->setVisible(wide);
  vertical_->setVisible(tall);
  horizontal_->setGeometry(0, height() - extent, width() - (tall ? extent : 0), extent);
  vertical_->setGeometry(width() - extent, 0, extent, height() - (wide ? extent : 0));
  ClampScroll();
  const QRect view = Viewport();
  // setRange and setValue can emit valueChanged, which would call ScrollTo with half-updated bars,
  // overwrite scroll_ and enter Relayout again.
  const QSignalBlocker blockH(horizontal_), blockV(vertical_);
  horizontal_->setRange(0, std::max(0, zoomed.width() - view.width()));
  horizontal_->setPageStep(view.width());
  horizontal_->setSingleStep(std::max(1, zoom_ * 4));
  horizontal_->setValue(scroll_.x());
  vertical_->setRange(0, std::max(0, zoomed.height() - view.height()));
  vertical_->setPageStep(view.height());
  vertical_->setSingleStep(std::max(1, zoom_ * 4));
  vertical_->setValue(scroll_.y());
  MakeZoomed();
  update();
}

std::optional<QPoint> PictureArea::PixelAt(QPoint position) const {
  if (scaled_.isNull() || !target_.contains(position)) return std::nullopt;
  const QPoint p = position - target_.topLeft();
  // The same ratio as in MakeFitted, so the pixel reported is the one drawn there.
  if (zoom_ == kFit)
    return QPoint(int(std::int64_t{p.x()} * picture_.Width() / target_.width()),
                  int(std::int64_t{p.y()} * picture_.Height() / target_.height()));
  return QPoint((scroll_.x() + p.x()) / zoom_, (scroll_.y() + p.y()) / zoom_);
}

void PictureArea::SetZoom(int zoom, std::optional<QPoint> anchor) {
  if (zoom != kFit && std::find(std::begin(kZooms), std::end(kZooms), zoom) == std::end(kZooms)) return;
  if (zoom == zoom_) return;
  // Where the anchor points into the texture, in texture pixels.
  const QPoint at = anchor.value_or(Viewport().center());
  // Must be worked out with the old zoom, scroll and target, before any of them changes.
  double tx = 0, ty = 0;
  if (zoom_ == kFit) {
    if (!target_.isEmpty()) {
      tx = double(at.x() - target_.x()) * picture_.Width() / target_.width();
      ty = double(at.y() - target_.y()) * picture_.Height() / target_.height();
    }
  } else {
    tx = double(scroll_.x() + at.x()) / zoom_;
    ty = double(scroll_.y() + at.y()) / zoom_;
  }
  zoom_ = zoom;
  // At zoom 2, scroll 100 and anchor 50 the texture point is 75; zoom 4 puts it at 300, so the
  // scroll becomes 250. The result may be out of range until Relayout clamps it, so near an edge
  // the anchored pixel can move.
  if (zoom_ != kFit) scroll_ = QPoint(int(std::lround(tx * zoom_)) - at.x(), int(std::lround(ty * zoom_)) - at.y());
  Relayout();
  emit ZoomChanged(zoom_);
}

void PictureArea::ZoomIn(std::optional<QPoint> anchor) {
  // From Fit, the first zoom that shows the picture larger than it is now.
  const double now = zoom_ != kFit           ? zoom_
                     : picture_.Width() > 0 ? double(target_.width()) / picture_.Width()
                                            : 0;
  // A picture 512 wide fitted to 768 counts as 1.5 and goes to 2. At the largest zoom nothing
  // matches and the call does nothing.
  for (int z : kZooms)
    if (z > now) return SetZoom(z, anchor);
}

void PictureArea::ZoomOut(std::optional<QPoint> anchor) {
  if (zoom_ == kFit) return;
  if (zoom_ == kZooms[0]) return SetZoom(kFit, anchor);
  // Halving lands on a listed zoom because each entry of kZooms is twice the one before.
  SetZoom(zoom_ / 2, anchor);
}

void PictureArea::ScrollTo(QPoint position) {
  if (zoom_ == kFit || position == scroll_) return;
  // May lie outside the picture; Relayout clamps it and writes the result back to the bars.
  scroll_ = position;
  Relayout();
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

void PictureArea::resizeEvent(QResizeEvent*) { Relayout(); }

void PictureArea::wheelEvent(QWheelEvent* event) {
  const int steps = event->angleDelta().y() / 120;
  const QPoint at = event->position().toPoint();
  if (event->modifiers() & Qt::ControlModifier) {
    // One zoom step per wheel notch of 120, each anchored at the mouse.
    for (int i = 0; i < std::abs(steps); ++i) steps > 0 ? ZoomIn(at) : ZoomOut(at);
  } else if (zoom_ != kFit) {
    // A notch moves 12 texture pixels, three single steps of the bars: at zoom 2, turning up by
    // one gives -24, towards the top.
    const int by = -event->angleDelta().y() / 120 * 3 * zoom_ * 4;
    const bool across = event->modifiers() & Qt::ShiftModifier;
    ScrollTo(scroll_ + (across ? QPoint(by, 0) : QPoint(0, by)));
  }
  event->accept();
}

void PictureArea::mousePressEvent(QMouseEvent* event) {
  if (zoom_ != kFit && event->button() == Qt::LeftButton) {
    dragFrom_ = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
  }
}

void PictureArea::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (dragFrom_) {
    // The scroll runs against the mouse so the picture follows it: moving 10 left adds 10. The
    // start point then moves along, as each event adds only its own distance.
    ScrollTo(scroll_ - (at - *dragFrom_));
    dragFrom_ = at;
  }
  // Sent after the scroll, so it names the pixel now under the mouse.
  emit Hovered(PixelAt(at));
}

void PictureArea::mouseReleaseEvent(QMouseEvent*) {
  dragFrom_.reset();
  unsetCursor();
}

// No move event follows once the mouse is outside, so listeners are told here that no pixel is
// under it.
void PictureArea::leaveEvent(QEvent*) { emit Hovered(std::nullopt); }

}  // namespace rastik
