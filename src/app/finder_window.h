#pragma once

#include <QDialog>
#include <QFuture>
#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/found_list_model.h"
#include "app/search_run.h"
#include "bookmarks/bookmark_node.h"
#include "palette/palette_finder.h"
#include "texture/tdib.h"
#include "texture/texture_layout.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace rastik {

class ArchiveDocument;

// A window that searches the open archive in the background, with a
// progress bar and a Stop button, and lists what it found; the main window
// stays usable meanwhile. A new search drops the one before it; closing the
// window, or another archive, drops the search too, and its results go
// with an archive that is no longer open. A change to the archive's bytes
// stops the search and marks what was found before it.
class FinderWindow : public QDialog {
  Q_OBJECT

 public:
  FinderWindow(ArchiveDocument& document, QStringList headers, QWidget* parent = nullptr);
  ~FinderWindow() override;

  // Ends the search early; it lists what it found so far.
  void Stop();
  bool Running() const { return run_ != nullptr && run_->Running(); }
  QTreeView* Results() const { return list_; }
  FoundListModel& Found() { return found_; }
  QPushButton* StopButton() const { return stopButton_; }
  QString Caption() const;
  // The future of the last search started, finished or not, dropped or not.
  QFuture<SearchResult> LastRun() const { return lastRun_; }
  // Whether the listed rows were found in the archive that is open now.
  bool RowsBelongToOpenArchive() const;

  // The current search ran to its end or was stopped.
  Q_SIGNAL void Finished(bool complete);
  Q_SIGNAL void Progressed(double fraction);

  // Closing (or Escape) drops the search.
  void reject() override;

 protected:
  // Drops any search and starts this one on the open archive.
  void Start(SearchRun::Work work);
  ArchiveDocument& Document() { return document_; }
  // The rows that the user selected, or all of them; none that belong to
  // another archive.
  std::vector<const FoundRow*> Chosen(bool selectedOnly) const;

  QTreeView* list_ = nullptr;

 private:
  void Done();
  void Drop(const QString& caption);
  void ArchiveReplaced();
  void BytesChanged();
  void SetCaption(const QString& text);

  ArchiveDocument& document_;
  FoundListModel found_;
  std::unique_ptr<SearchRun> run_;
  QFuture<SearchResult> lastRun_;
  std::uint64_t runArchive_ = 0;  // the archive the current search reads
  bool changedSinceFound_ = false;
  QLabel* caption_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* stopButton_ = nullptr;
};

// Find palettes: places of the archive that look like palettes of the
// view's depth, those that make the texture look like a picture first, each
// with a swatch, why it ranks where it does, and the current texture in its
// colours. A double click or Enter applies one: Get palette at its offset,
// or its 16-bit entries' colours.
class PaletteFinderWindow : public FinderWindow {
  Q_OBJECT

 public:
  explicit PaletteFinderWindow(ArchiveDocument& document, QWidget* parent = nullptr);
  // Searches for palettes of the view's depth, ranked for `texture`.
  void Find(const TDIB& texture, std::int32_t viewBpp);
  Q_SIGNAL void Apply(const PaletteCandidate& candidate);
};

// A finder whose rows are offered as bookmarks: "Add selected as
// bookmarks", "Add all", or a double click on a row. `buttonPrefix` names
// the buttons' objects.
class BookmarkFinderWindow : public FinderWindow {
  Q_OBJECT

 public:
  BookmarkFinderWindow(ArchiveDocument& document, QStringList headers, const QString& buttonPrefix,
                       QWidget* parent = nullptr);
  // The bookmarks of all rows or the selected ones, in the rows' order.
  std::vector<TBookmarkNode> Bookmarks(bool selectedOnly) const;
  Q_SIGNAL void Add(const std::vector<TBookmarkNode>& bookmarks);
};

// Find TIM2 pictures: every place Open TM2 would take a picture from, each
// offered as a bookmark of its pixel rows with its palette.
class Tim2FinderWindow : public BookmarkFinderWindow {
  Q_OBJECT

 public:
  explicit Tim2FinderWindow(ArchiveDocument& document, QWidget* parent = nullptr);
  void Find();
};

// Textures of dictionaries: every texture of every texture dictionary in the
// archive, by name, with a bookmark for each of its levels. Textures the
// view cannot show (direct colour) and those passed over are listed with no
// bookmark, the latter with the reason.
class DictionaryFinderWindow : public BookmarkFinderWindow {
  Q_OBJECT

 public:
  explicit DictionaryFinderWindow(ArchiveDocument& document, QWidget* parent = nullptr);
  void Find();
};

// Find textures: where textures of the view's depth and layout start in an
// archive without headers, best first, each with its size, a thumbnail in
// the palette that shows it best and a bookmark of it with that palette.
class RawTextureFinderWindow : public BookmarkFinderWindow {
  Q_OBJECT

 public:
  explicit RawTextureFinderWindow(ArchiveDocument& document, QWidget* parent = nullptr);
  void Find(std::int32_t viewBpp, TextureLayout layout);
};

// Small pictures for the lists: a palette's entries as a grid of squares,
// and a texture drawn in a palette, fitted into a square.
QImage PaletteSwatch(const Palette& palette, int entries, int size);
QImage TextureThumbnail(const TDIB& texture, const Palette& palette, int size);

}  // namespace rastik
