#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <functional>
#include <vector>

#include "bookmarks/bookmark_node.h"

namespace rastik {

// The bookmarks beside the picture, in list order, and which one is
// selected. The model owns the bookmarks; an entry is a bookmark's place in
// the list (a QModelIndex of this model), and a persistent index to an entry
// goes invalid by itself when the entry is deleted.
//
// Its selection-change event (OnChange) keeps these rules, which decide what
// the view shows after a delete or a clear:
//  - selecting an entry while another is selected reports none, then the entry;
//  - a selected entry that is being deleted is reported once more, before its
//    bookmark goes;
//  - clearing the selection as a whole (also by clearing the list) reports none;
//  - a click on the selected entry, and moving entries, report nothing.
// OnChange is a plain callback, so an error it raises while a command selects
// or deletes reaches that command. Selections the user makes in the view go
// through OnUserEvent, which is where the window catches errors.
class BookmarkListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit BookmarkListModel(QObject* parent = nullptr);
  ~BookmarkListModel() override;

  std::function<void(const QModelIndex& entry)> OnChange;  // invalid: none
  std::function<void(const std::function<void()>&)> OnUserEvent;

  // The picture every entry shows.
  void SetIcon(const QIcon& icon) { icon_ = icon; }
  // The selection a view shows and changes; the model reports its changes.
  QItemSelectionModel* Selection() { return &selection_; }

  // What an entry's tooltip says: "h9000, 64 x 256, 8 bpp".
  static QString ToolTip(const TBookmarkNode& bookmark);

  int Count() const { return static_cast<int>(bookmarks_.size()); }
  QModelIndex Entry(int row) const;  // invalid outside the list
  QModelIndex First() const { return Entry(0); }
  QModelIndex Last() const { return Entry(Count() - 1); }
  QModelIndex Next(const QModelIndex& entry) const;
  QModelIndex Previous(const QModelIndex& entry) const;
  // The bookmark of an entry of this model; nullptr for any other index.
  TBookmarkNode* Bookmark(const QModelIndex& entry);
  const TBookmarkNode* Bookmark(const QModelIndex& entry) const;
  // Every bookmark, in list order.
  const std::vector<TBookmarkNode>& Bookmarks() const { return bookmarks_; }

  // Appends an entry without selecting it.
  QModelIndex Append(TBookmarkNode bookmark);
  // Appends them all in one insertion, none selected: a dictionary's
  // thousands of textures go in at once.
  void AppendAll(std::vector<TBookmarkNode> bookmarks);
  // Selects the entry and makes it the current (focused) one.
  void Select(const QModelIndex& entry);
  QModelIndex Selected() const { return selected_; }
  // Moves `entry` to just before or after `other`; it keeps its selection.
  void MoveBefore(const QModelIndex& entry, const QModelIndex& other);
  void MoveAfter(const QModelIndex& entry, const QModelIndex& other);
  // Deletes the entry. If the report of a selected entry's loss fails, the
  // entry is deleted all the same and the error is passed on.
  void Delete(const QModelIndex& entry);
  void Clear();
  // Puts a whole list back, with `selected` (a row, or -1) selected, and
  // reports nothing: what undo and redo bring back is not applied again.
  void Replace(std::vector<TBookmarkNode> bookmarks, int selected);

  // Emitted when the entries or the selection change, for enabled states.
  Q_SIGNAL void StateChanged();

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // An accepted in-place edit: the new text becomes the bookmark's name.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void UserSelectionChanged();
  void SetSelectionQuietly(const QModelIndex& entry);
  void Report(const QModelIndex& entry);
  void Remove(int row);
  void Move(int from, int destination);

  std::vector<TBookmarkNode> bookmarks_;
  QItemSelectionModel selection_{this};
  QPersistentModelIndex selected_;
  QIcon icon_;
  int quiet_ = 0;  // > 0 while the model changes the view's selection itself
};

}  // namespace rastik
