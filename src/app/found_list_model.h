#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QImage>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "bookmarks/bookmark_node.h"
#include "palette/palette_finder.h"

namespace rastik {

// One thing a search found, as its list shows it, with what a command
// takes from it: the palette candidate Apply takes, or the bookmarks Add
// puts in the list (a texture's levels each have one). Made on the worker,
// so it holds images, not icons.
struct FoundRow {
  QStringList texts;                      // one per column
  std::vector<QImage> images;             // per column; a null image shows none
  std::int32_t offset = 0;
  std::optional<PaletteCandidate> palette;
  std::vector<TBookmarkNode> bookmarks;
};

// The rows of the last search, and the archive they were found in. The
// rows own what the commands take from them.
class FoundListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit FoundListModel(QStringList headers, QObject* parent = nullptr);

  // The rows of a search of the archive with this id.
  void Replace(std::vector<FoundRow> rows, std::uint64_t archiveId);
  void Clear();
  const FoundRow* Row(int row) const;
  int Count() const { return static_cast<int>(rows_.size()); }
  // The archive the rows were found in (0 while there are none).
  std::uint64_t ArchiveId() const { return archiveId_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Entry {
    FoundRow row;
    std::vector<QIcon> icons;  // made on the GUI thread
  };
  QStringList headers_;
  std::vector<Entry> rows_;
  std::uint64_t archiveId_ = 0;
};

}  // namespace rastik
