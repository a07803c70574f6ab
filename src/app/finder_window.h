#pragma once

#include <QDialog>
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

#include "bookmarks/bookmark_node.h"
#include "common/scan_control.h"
#include "texture/tdib.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace rastik {

// A window that scans a copy of the archive on a worker thread, with a
// progress bar and a Stop button, and lists what it found; the main window
// stays usable meanwhile. Closing it stops the scan.
class FinderWindow : public QDialog {
  Q_OBJECT

 public:
  explicit FinderWindow(QWidget* parent = nullptr);
  ~FinderWindow() override;

  // Runs on the worker: scans the archive and hands back what fills the
  // list, run later on the GUI thread. It must not touch the window itself.
  using Fill = std::function<void()>;
  using Scanner = std::function<Fill(std::span<const std::uint8_t>, const ScanControl&, bool& complete)>;

  // Starts scanning a copy of the archive; the results replace the list.
  void Start(std::vector<std::uint8_t> archive, Scanner scanner);
  void Stop();
  bool Running() const { return running_; }
  QTreeWidget* Results() const { return list_; }
  QPushButton* StopButton() const { return stopButton_; }

  // The scan ran to its end or was stopped.
  Q_SIGNAL void Finished(bool complete);
  Q_SIGNAL void Progressed(double fraction);

 protected:

  QTreeWidget* list_ = nullptr;
  QLabel* caption_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* stopButton_ = nullptr;

 private:
  void Done(const Fill& fill, bool complete);

  std::vector<std::uint8_t> archive_;
  std::jthread worker_;
  bool running_ = false;
};

// Find palettes: places of the archive that look like palettes of the
// view's depth, best first, each with a swatch and the current texture in
// its colours. A double click or Enter applies one as Get palette would.
class PaletteFinderWindow : public FinderWindow {
  Q_OBJECT

 public:
  explicit PaletteFinderWindow(QWidget* parent = nullptr);
  // Scans for palettes of the view's depth, showing each with `texture`.
  void Find(std::vector<std::uint8_t> archive, const TDIB& texture, std::int32_t viewBpp);
  Q_SIGNAL void Apply(std::int32_t offset);
};

// Find TIM2 pictures: every place Open TM2 would take a picture from, each
// offered as a bookmark of its pixel rows with its palette.
class Tim2FinderWindow : public FinderWindow {
  Q_OBJECT

 public:
  explicit Tim2FinderWindow(QWidget* parent = nullptr);
  void Find(std::vector<std::uint8_t> archive);
  // The found pictures, as bookmarks; all of them or the selected ones.
  std::vector<TBookmarkNode> Found(bool selectedOnly) const;
  Q_SIGNAL void Add(const std::vector<TBookmarkNode>& bookmarks);

 private:
  std::vector<TBookmarkNode> found_;
};

// Small pictures for the lists: a palette's entries as a grid of squares,
// and a texture drawn in a palette, fitted into a square.
QImage PaletteSwatch(const Palette& palette, int entries, int size);
QImage TextureThumbnail(const TDIB& texture, const Palette& palette, int size);

}  // namespace rastik
