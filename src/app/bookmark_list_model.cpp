/*
 * Keeps the bookmarks in a vector and shows them to Qt as a flat list, together with one selected
 * entry. That selection is held twice: selection_ is what the view shows, selected_ is what the
 * model has accepted and reports from. Commands set selected_ and then bring selection_ in line
 * under quiet_, while a user's click changes selection_ first and reaches selected_ through
 * UserSelectionChanged. Either way selected_ is set before Report runs, so a callback that asks
 * Selected() gets the new answer.
 */
#include "app/bookmark_list_model.h"

#include "bookmarks/cp1252.h"
#include "common/hex_unit.h"

namespace rastik {

namespace {

// Counts a nesting of list changes that must not be reported as the user's.
class QuietScope {
 public:
  explicit QuietScope(int& counter) : counter_(counter) { ++counter_; }
  // Runs on an exception too, so a failed list change cannot leave the user's clicks ignored.
  ~QuietScope() { --counter_; }

 private:
  int& counter_;
};

}  // namespace

BookmarkListModel::BookmarkListModel(QObject* parent) : QAbstractListModel(parent) {
  connect(&selection_, &QItemSelectionModel::selectionChanged, this,
          &BookmarkListModel::UserSelectionChanged);
}

// The bookmarks go with the model, without a report to anyone.
BookmarkListModel::~BookmarkListModel() {
  ++quiet_;
  // Keeps selection_, which is destroyed after this body, from calling into a model that is
  // already half gone.
  selection_.disconnect(this);
}

// Where a bookmark puts the view, as the Go to dialog would show it, and
// its layout when it is not the block arrangement.
QString BookmarkListModel::ToolTip(const TBookmarkNode& bookmark) {
  QString tip = QString("%1, %2 x %3, %4 bpp")
                    .arg(QString::fromStdString(FormatHexOffset(bookmark.Offset)))
                    .arg(bookmark.Width)
                    .arg(bookmark.Height)
                    .arg(bookmark.Bpp);
  if (const TextureLayout layout = ViewOf(bookmark).Layout(); layout != TextureLayout::kSwizzled)
    tip += ", " + QString::fromUtf8(LayoutName(layout).data(), qsizetype(LayoutName(layout).size()));
  if (const ViewState view = ViewOf(bookmark); view.IsPadded())
    tip += QString(", stored as %1 x %2").arg(view.Stored().width).arg(view.Stored().height);
  return tip;
}

int BookmarkListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count();
}

QVariant BookmarkListModel::data(const QModelIndex& index, int role) const {
  const TBookmarkNode* bookmark = Bookmark(index);
  if (!bookmark) return {};
  // Names are held in Windows-1252 and converted to UTF-8 here; setData converts the other way.
  if (role == Qt::DisplayRole || role == Qt::EditRole)
    return QString::fromStdString(Cp1252ToUtf8(bookmark->Name));
  if (role == Qt::DecorationRole) return icon_;
  if (role == Qt::ToolTipRole) return ToolTip(*bookmark);
  return {};
}

bool BookmarkListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  TBookmarkNode* bookmark = Bookmark(index);
  if (!bookmark || role != Qt::EditRole) return false;
  // Any text goes, the empty one too; characters Windows-1252 lacks become '?'.
  bookmark->Name = Utf8ToCp1252(value.toString().toStdString());
  // ArchiveDocument records the rename on this signal, so the new name must already be in place.
  emit dataChanged(index, index);
  return true;
}

Qt::ItemFlags BookmarkListModel::flags(const QModelIndex& index) const {
  if (!Bookmark(index)) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

// This range check is what ends a walk with Next or Previous: in a list of 5, Next of row 4 asks
// for Entry(5) and gets an invalid index.
QModelIndex BookmarkListModel::Entry(int row) const {
  return row >= 0 && row < Count() ? index(row) : QModelIndex();
}

QModelIndex BookmarkListModel::Next(const QModelIndex& entry) const {
  return Bookmark(entry) ? Entry(entry.row() + 1) : QModelIndex();
}

QModelIndex BookmarkListModel::Previous(const QModelIndex& entry) const {
  return Bookmark(entry) ? Entry(entry.row() - 1) : QModelIndex();
}

TBookmarkNode* BookmarkListModel::Bookmark(const QModelIndex& entry) {
  // Casting const away is allowed because this overload runs only on a non-const model.
  return const_cast<TBookmarkNode*>(std::as_const(*this).Bookmark(entry));
}

const TBookmarkNode* BookmarkListModel::Bookmark(const QModelIndex& entry) const {
  // The row check catches a plain index kept from before a removal whose row is now past the end.
  // One still in range yields whichever bookmark is at that row now. The pointer returned lasts
  // only until the vector changes.
  if (!entry.isValid() || entry.model() != this || entry.row() >= Count()) return nullptr;
  return &bookmarks_[static_cast<std::size_t>(entry.row())];
}

QModelIndex BookmarkListModel::Append(TBookmarkNode bookmark) {
  const int row = Count();
  {
    QuietScope quiet(quiet_);
    beginInsertRows({}, row, row);
    bookmarks_.push_back(std::move(bookmark));
    endInsertRows();
  }
  emit StateChanged();
  return Entry(row);
}

void BookmarkListModel::AppendAll(std::vector<TBookmarkNode> bookmarks) {
  // Qt's insertion range needs a last row no smaller than the first. Three bookmarks added to five
  // take rows 5 to 7.
  if (bookmarks.empty()) return;
  const int first = Count();
  {
    QuietScope quiet(quiet_);
    beginInsertRows({}, first, first + static_cast<int>(bookmarks.size()) - 1);
    bookmarks_.insert(bookmarks_.end(), std::make_move_iterator(bookmarks.begin()),
                      std::make_move_iterator(bookmarks.end()));
    endInsertRows();
  }
  emit StateChanged();
}

// StateChanged goes out first, so it is delivered even when OnChange throws.
void BookmarkListModel::Report(const QModelIndex& entry) {
  emit StateChanged();
  if (OnChange) OnChange(entry);
}

// Changes only what the view shows; callers set selected_ themselves.
void BookmarkListModel::SetSelectionQuietly(const QModelIndex& entry) {
  QuietScope quiet(quiet_);
  if (Bookmark(entry))
    selection_.setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
  else
    selection_.clearSelection();
}

void BookmarkListModel::Select(const QModelIndex& entry) {
  if (!Bookmark(entry)) return;
  if (entry == selected_) {
    // Nothing is reported for the entry already selected, but the view's highlight and focus are
    // set to it again.
    SetSelectionQuietly(entry);
    return;
  }
  // Going from one entry to another passes through no selection. If the report of none throws,
  // that is the state that stays, and the new entry is not selected.
  if (selected_.isValid()) {
    selected_ = QPersistentModelIndex();
    SetSelectionQuietly({});
    Report({});
  }
  selected_ = entry;
  SetSelectionQuietly(entry);
  Report(entry);
}

void BookmarkListModel::UserSelectionChanged() {
  if (quiet_) return;
  const QModelIndexList rows = selection_.selectedRows();
  // Persistent, because the reports below run callbacks that may edit the list; if the chosen
  // entry is deleted by the first one, it turns invalid and is not selected.
  const QPersistentModelIndex chosen = rows.isEmpty() ? QModelIndex() : rows.first();
  if (chosen == selected_) return;
  // The view already shows this selection, so only selected_ and the reports have to catch up.
  auto apply = [this, chosen] {
    if (selected_.isValid()) {
      selected_ = QPersistentModelIndex();
      Report({});
    }
    if (chosen.isValid()) {
      selected_ = chosen;
      Report(chosen);
    }
  };
  if (OnUserEvent)
    OnUserEvent(apply);
  else
    apply();
}

// `row` must be in the list. Qt's selection model may drop the row from its selection as it goes,
// which the quiet scope keeps from passing as a click.
void BookmarkListModel::Remove(int row) {
  {
    QuietScope quiet(quiet_);
    beginRemoveRows({}, row, row);
    bookmarks_.erase(bookmarks_.begin() + row);
    endRemoveRows();
  }
  emit StateChanged();
}

void BookmarkListModel::Delete(const QModelIndex& entry) {
  if (!Bookmark(entry)) return;
  // Follows the entry while Report's callback edits the list: if row 2 is removed there, an entry
  // at row 5 is found at row 4 afterwards.
  const QPersistentModelIndex going = entry;
  if (going == selected_) {
    // The entry is reported once more as it loses its selection, before
    // its bookmark goes; the delete completes even if that report fails.
    selected_ = QPersistentModelIndex();
    SetSelectionQuietly({});
    try {
      Report(going);
    } catch (...) {
      if (going.isValid()) Remove(going.row());
      throw;
    }
  }
  // Invalid when the callback has already deleted the entry; then nothing more is removed.
  if (going.isValid()) Remove(going.row());
}

void BookmarkListModel::Clear() {
  if (selected_.isValid()) {
    selected_ = QPersistentModelIndex();
    SetSelectionQuietly({});
    // The bookmarks are still in the list during this report, and an exception from it leaves them
    // there, unlike in Delete.
    Report({});
  }
  if (bookmarks_.empty()) return;
  {
    QuietScope quiet(quiet_);
    beginResetModel();
    bookmarks_.clear();
    endResetModel();
  }
  emit StateChanged();
}

void BookmarkListModel::Replace(std::vector<TBookmarkNode> bookmarks, int selected) {
  {
    QuietScope quiet(quiet_);
    beginResetModel();
    bookmarks_ = std::move(bookmarks);
    endResetModel();
    // Set after the reset, which invalidates persistent indexes; an out-of-range row such as -1
    // gives no selection.
    selected_ = Entry(selected);
  }
  SetSelectionQuietly(selected_);
  emit StateChanged();
}

// `destination` is the row to land in front of, counted before the entry is taken out. Its own row
// and the one after it both mean staying put.
void BookmarkListModel::Move(int from, int destination) {
  if (destination == from || destination == from + 1) return;
  {
    QuietScope quiet(quiet_);
    // Qt refuses rows outside the list, and then nothing is changed or emitted.
    if (!beginMoveRows({}, from, from, {}, destination)) return;
    TBookmarkNode moving = std::move(bookmarks_[static_cast<std::size_t>(from)]);
    bookmarks_.erase(bookmarks_.begin() + from);
    // Taking the entry out shifts later rows up by one. In A B C D E, moving row 1 to destination
    // 4 inserts at 3 and gives A C D B E.
    const int to = destination > from ? destination - 1 : destination;
    bookmarks_.insert(bookmarks_.begin() + to, std::move(moving));
    endMoveRows();
  }
  // selected_ has followed its entry through the move, so the view's selection is set again from
  // it.
  SetSelectionQuietly(selected_);
  emit StateChanged();
}

void BookmarkListModel::MoveBefore(const QModelIndex& entry, const QModelIndex& other) {
  if (Bookmark(entry) && Bookmark(other)) Move(entry.row(), other.row());
}

void BookmarkListModel::MoveAfter(const QModelIndex& entry, const QModelIndex& other) {
  // After the last entry this is Count(), the end of the list, which Move accepts.
  if (Bookmark(entry) && Bookmark(other)) Move(entry.row(), other.row() + 1);
}

}  // namespace rastik
