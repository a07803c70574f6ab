#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

class QLabel;

namespace rastik {

// The status bar's own place to the right of its four panels. The first
// part says where the view is: the archive (marked while it holds unsaved
// changes), the offset in the Go to dialog's h-notation, the layout when it
// is not the block arrangement, where the palette came from and the zoom. The second part says what the last command did,
// or, while the mouse is over the picture, what lies under it.
class StatusArea : public QWidget {
  Q_OBJECT

 public:
  explicit StatusArea(QWidget* parent = nullptr);

  void SetArchive(const QString& fileName);  // empty: no archive yet
  void SetUnsaved(bool unsaved);
  void SetOffset(std::int32_t offset);
  void SetLayout(const QString& layout);  // empty for the block arrangement
  void SetPaletteSource(const QString& source);  // "palette h22C00", "grey", ...
  void SetZoom(const QString& zoom);             // empty while the picture fits the area
  // What the last command did; it stays until the next one says something.
  void ShowNote(const QString& note);
  // What lies under the mouse; empty when it leaves the picture.
  void ShowHover(const QString& hover);

  QString Where() const;
  QString Note() const { return note_; }
  QString Shown() const;  // the second part as it reads now

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Refresh();

  QLabel* where_ = nullptr;
  QLabel* what_ = nullptr;
  QString archive_;
  bool unsaved_ = false;
  std::int32_t offset_ = 0;
  QString layout_;
  QString palette_ = "grey";
  QString zoom_;
  QString note_;
  QString hover_;
};

}  // namespace rastik
