/*
 * Holds a search's rows for a table view. Replace swaps in the whole set between the model reset
 * calls and turns each row's images into icons, which data then serves beside the texts. Clear
 * takes the same path with no rows, so views hear of both alike.
 */
#include "app/found_list_model.h"

#include <QPixmap>

namespace rastik {

FoundListModel::FoundListModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)) {}

void FoundListModel::Replace(std::vector<FoundRow> rows, std::uint64_t archiveId) {
  beginResetModel();
  rows_.clear();
  rows_.reserve(rows.size());
  for (FoundRow& row : rows) {
    Entry entry{std::move(row), {}};
    for (const QImage& image : entry.row.images)
      entry.icons.push_back(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    entry.row.images.clear();  // the icons hold them now
    rows_.push_back(std::move(entry));
  }
  // An empty result carries no archive: a search of archive 7 that found nothing leaves the id at
  // 0.
  archiveId_ = rows_.empty() ? 0 : archiveId;
  endResetModel();
}

void FoundListModel::Clear() { Replace({}, 0); }

const FoundRow* FoundListModel::Row(int row) const {
  // The pointer goes into rows_, so it holds only until the next Replace or Clear.
  return row >= 0 && row < Count() ? &rows_[std::size_t(row)].row : nullptr;
}

int FoundListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Count(); }

int FoundListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(headers_.size());
}

QVariant FoundListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= Count()) return {};
  const Entry& entry = rows_[std::size_t(index.row())];
  const auto column = std::size_t(index.column());
  // A row may have fewer texts or icons than there are headers; those cells stay empty.
  if (role == Qt::DisplayRole && index.column() < entry.row.texts.size()) return entry.row.texts[index.column()];
  if (role == Qt::DecorationRole && column < entry.icons.size() && !entry.icons[column].isNull())
    return entry.icons[column];
  return {};
}

QVariant FoundListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
    return headers_[section];
  return {};
}

}  // namespace rastik
