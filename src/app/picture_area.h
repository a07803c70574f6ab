#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include "texture/tdib.h"

namespace rastik {

// The rectangle a picture of w x h is drawn into inside a cw x ch area: the
// largest size with the picture's aspect ratio, sides cut to whole pixels,
// centred. Empty for an empty picture.
QRect FitPictureRect(int w, int h, int cw, int ch);

// The picture area: keeps its own copy of the surface handed to it, so later
// changes to the surface show only when it is handed over again, and paints
// it scaled with the nearest pixel, in the colours of its applied table.
class PictureArea : public QWidget {
  Q_OBJECT

 public:
  explicit PictureArea(QWidget* parent = nullptr);

  // Takes a copy of the surface as it is now.
  void SetPicture(const TDIB& surface);
  const TDIB& Picture() const { return picture_; }
  // What the area shows, as drawn on screen.
  QImage Rendered() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TDIB picture_;
  QImage scaled_;  // the picture at its on-screen size, made once per hand-over
  QRect target_;
};

}  // namespace rastik
