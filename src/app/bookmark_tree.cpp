#include "app/bookmark_tree.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace rastik {

namespace {

// Counts a nesting of list changes that must not be reported as the user's.
class QuietScope {
 public:
  explicit QuietScope(int& counter) : counter_(counter) { ++counter_; }
  ~QuietScope() { --counter_; }

 private:
  int& counter_;
};

}  // namespace

class BookmarkModel : public QAbstractListModel {
 public:
  explicit BookmarkModel(BookmarkTree* tree) : QAbstractListModel(tree), tree_(tree) {}

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(tree_->entries_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    const TreeEntry* entry = tree_->At(index.row());
    if (!entry) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
      return tree_->OnGetText ? tree_->OnGetText(entry) : QString();
    if (role == Qt::DecorationRole && tree_->OnGetImageIndex)
      return tree_->images_.value(tree_->OnGetImageIndex(entry));
    return {};
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    TreeEntry* entry = tree_->At(index.row());
    if (!entry || role != Qt::EditRole) return false;
    if (tree_->OnNewText) tree_->OnNewText(entry, value.toString());
    emit dataChanged(index, index);
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
  }

  void Insert(int row) {
    beginInsertRows({}, row, row);
  }
  void Inserted() { endInsertRows(); }
  void Remove(int first, int last) { beginRemoveRows({}, first, last); }
  void Removed() { endRemoveRows(); }
  bool StartMove(int from, int destination) {
    return beginMoveRows({}, from, from, {}, destination);
  }
  void Moved() { endMoveRows(); }

 private:
  BookmarkTree* tree_;
};

BookmarkTree::BookmarkTree(QWidget* parent) : QTreeView(parent) {
  model_ = new BookmarkModel(this);
  setModel(model_);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setIndentation(0);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setIconSize(QSize(16, 16));
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &BookmarkTree::UserSelectionChanged);
}

BookmarkTree::~BookmarkTree() {
  // The list frees its bookmarks as its entries go, without reporting
  // a selection change to a window that is going away.
  QuietScope quiet(quiet_);
  for (auto& entry : entries_) Free(entry.get());
}

TreeEntry* BookmarkTree::Append(std::unique_ptr<TBookmarkNode> bookmark) {
  auto entry = std::make_unique<TreeEntry>();
  entry->bookmark = std::move(bookmark);
  TreeEntry* raw = entry.get();
  const int row = Count();
  {
    QuietScope quiet(quiet_);
    model_->Insert(row);
    entries_.push_back(std::move(entry));
    model_->Inserted();
  }
  emit StateChanged();
  return raw;
}

int BookmarkTree::Count() const { return static_cast<int>(entries_.size()); }

TreeEntry* BookmarkTree::At(int row) const {
  return row >= 0 && row < Count() ? entries_[static_cast<std::size_t>(row)].get() : nullptr;
}

int BookmarkTree::RowOf(const TreeEntry* entry) const {
  for (int i = 0; i < Count(); ++i)
    if (entries_[static_cast<std::size_t>(i)].get() == entry) return i;
  return -1;
}

TreeEntry* BookmarkTree::First() const { return At(0); }
TreeEntry* BookmarkTree::Last() const { return At(Count() - 1); }

TreeEntry* BookmarkTree::Next(const TreeEntry* entry) const {
  const int row = RowOf(entry);
  return row < 0 ? nullptr : At(row + 1);
}

TreeEntry* BookmarkTree::Previous(const TreeEntry* entry) const {
  const int row = RowOf(entry);
  return row < 0 ? nullptr : At(row - 1);
}

void BookmarkTree::Report(TreeEntry* entry) {
  emit StateChanged();
  if (OnChange) OnChange(entry);
}

void BookmarkTree::SetSelectionQuietly(TreeEntry* entry) {
  QuietScope quiet(quiet_);
  const int row = RowOf(entry);
  if (row >= 0) {
    selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::ClearAndSelect);
    scrollTo(model_->index(row));
  } else {
    selectionModel()->clearSelection();
  }
}

void BookmarkTree::Select(TreeEntry* entry) {
  if (RowOf(entry) < 0) return;
  if (entry == selected_) {
    SetSelectionQuietly(entry);
    return;
  }
  if (selected_) {
    selected_ = nullptr;
    SetSelectionQuietly(nullptr);
    Report(nullptr);
  }
  selected_ = entry;
  SetSelectionQuietly(entry);
  Report(entry);
}

void BookmarkTree::UserSelectionChanged() {
  if (quiet_) return;
  const QModelIndexList rows = selectionModel()->selectedRows();
  TreeEntry* chosen = rows.isEmpty() ? nullptr : At(rows.first().row());
  if (chosen == selected_) return;
  auto apply = [this, chosen] {
    if (selected_) {
      selected_ = nullptr;
      Report(nullptr);
    }
    if (chosen) {
      selected_ = chosen;
      Report(chosen);
    }
  };
  if (OnUserEvent)
    OnUserEvent(apply);
  else
    apply();
}

void BookmarkTree::Free(TreeEntry* entry) {
  if (OnFreeNode) OnFreeNode(entry);
  entry->bookmark.reset();
}

void BookmarkTree::Delete(TreeEntry* entry) {
  const int row = RowOf(entry);
  if (row < 0) return;
  auto remove = [this, entry] {
    Free(entry);
    const int at = RowOf(entry);
    QuietScope quiet(quiet_);
    model_->Remove(at, at);
    entries_.erase(entries_.begin() + at);
    model_->Removed();
    emit StateChanged();
  };
  if (entry == selected_) {
    // The entry is reported once more as it loses its selection, before
    // its bookmark goes; the delete completes even if that report fails.
    selected_ = nullptr;
    SetSelectionQuietly(nullptr);
    try {
      Report(entry);
    } catch (...) {
      remove();
      throw;
    }
  }
  remove();
}

void BookmarkTree::Clear() {
  if (selected_) {
    selected_ = nullptr;
    SetSelectionQuietly(nullptr);
    Report(nullptr);
  }
  QuietScope quiet(quiet_);
  if (entries_.empty()) return;
  for (auto& entry : entries_) Free(entry.get());
  model_->Remove(0, Count() - 1);
  entries_.clear();
  model_->Removed();
  emit StateChanged();
}

void BookmarkTree::Move(TreeEntry* entry, int destination) {
  const int from = RowOf(entry);
  if (from < 0 || destination == from || destination == from + 1) return;
  {
    QuietScope quiet(quiet_);
    if (!model_->StartMove(from, destination)) return;
    auto moving = std::move(entries_[static_cast<std::size_t>(from)]);
    entries_.erase(entries_.begin() + from);
    const int to = destination > from ? destination - 1 : destination;
    entries_.insert(entries_.begin() + to, std::move(moving));
    model_->Moved();
  }
  SetSelectionQuietly(selected_);
  emit StateChanged();
}

void BookmarkTree::MoveBefore(TreeEntry* entry, TreeEntry* other) {
  const int row = RowOf(other);
  if (row >= 0) Move(entry, row);
}

void BookmarkTree::MoveAfter(TreeEntry* entry, TreeEntry* other) {
  const int row = RowOf(other);
  if (row >= 0) Move(entry, row + 1);
}

void BookmarkTree::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && OnKeyDown && state() != QAbstractItemView::EditingState) {
    const int key = event->key();
    if (OnUserEvent)
      OnUserEvent([this, key] { OnKeyDown(key); });
    else
      OnKeyDown(key);
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

void BookmarkTree::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  if (!OnDblClick) return;
  if (OnUserEvent)
    OnUserEvent(OnDblClick);
  else
    OnDblClick();
}

}  // namespace rastik
