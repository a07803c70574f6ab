#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>

class QScrollBar;

#include "texture/tdib.h"

namespace rastik {

// The rectangle a picture of w x h is drawn into inside a cw x ch area: the
// largest size with the picture's aspect ratio, sides cut to whole pixels,
// centred. Empty for an empty picture.
QRect FitPictureRect(int w, int h, int cw, int ch);

// The picture area: keeps its own copy of the surface handed to it, so later
// changes to the surface show only when it is handed over again, and paints
// it in the colours of its applied table. At Fit (the start) the picture is
// scaled to fit the area with the nearest pixel; at a zoom of 1 to 16 each
// texture pixel is a square of that many screen pixels from the top left,
// and a picture larger than the area scrolls (wheel, scroll bars, dragging).
class PictureArea : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFit = 0;
  static constexpr int kZooms[] = {1, 2, 4, 8, 16};

  explicit PictureArea(QWidget* parent = nullptr);

  // Takes a copy of the surface as it is now.
  void SetPicture(const TDIB& surface);
  const TDIB& Picture() const { return picture_; }
  // What the area shows, as drawn on screen.
  QImage Rendered() const;

  int Zoom() const { return zoom_; }
  // Sets the zoom, keeping the texture pixel at `anchor` (area coordinates)
  // where it is; without an anchor, the one in the middle of the area.
  void SetZoom(int zoom, std::optional<QPoint> anchor = std::nullopt);
  void ZoomIn(std::optional<QPoint> anchor = std::nullopt);
  void ZoomOut(std::optional<QPoint> anchor = std::nullopt);
  QPoint ScrollPosition() const { return scroll_; }
  void ScrollTo(QPoint position);

  // The texture pixel shown at a point of the area, if any.
  std::optional<QPoint> PixelAt(QPoint position) const;

  // The mouse is over texture pixel (x, y), or over no pixel of the texture.
  Q_SIGNAL void Hovered(std::optional<QPoint> pixel);
  Q_SIGNAL void ZoomChanged(int zoom);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QRgb Colour(std::int32_t x, std::int32_t y) const;
  void MakeFitted();
  void MakeZoomed();
  void Relayout();
  QSize ZoomedSize() const;
  QRect Viewport() const;
  void ClampScroll();

  TDIB picture_;
  QRgb colours_[256] = {};
  QImage scaled_;  // what is drawn at target_, made again when the picture or the zoom changes
  QRect target_;
  int zoom_ = kFit;
  QPoint scroll_;  // the zoomed picture's pixel at the viewport's top left
  QScrollBar* horizontal_ = nullptr;
  QScrollBar* vertical_ = nullptr;
  std::optional<QPoint> dragFrom_;
};

}  // namespace rastik
