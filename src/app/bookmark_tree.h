#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QList>
#include <QTreeView>
#include <functional>
#include <memory>
#include <vector>

#include "bookmarks/bookmark_node.h"

namespace rastik {

// One entry of the list. The entry owns its bookmark until the list's free
// event lets it go.
struct TreeEntry {
  std::unique_ptr<TBookmarkNode> bookmark;
};

class BookmarkModel;

// The bookmark list beside the picture: a flat, ordered list with one
// bookmark an entry, single selection and in-place renaming.
//
// Its selection-change event (OnChange) keeps these rules, which decide what
// the view shows after a delete or a clear:
//  - selecting an entry while another is selected reports none, then the entry;
//  - a selected entry that is being deleted is reported once more, before its
//    bookmark is freed;
//  - clearing the selection as a whole (also by clearing the list) reports none;
//  - a click on the selected entry, and moving entries, report nothing.
// Handlers are plain callbacks, so an error a handler raises while a command
// selects or deletes reaches that command; the user's own clicks go through
// OnUserEvent, which is where the window catches errors.
class BookmarkTree : public QTreeView {
  Q_OBJECT

 public:
  explicit BookmarkTree(QWidget* parent = nullptr);
  ~BookmarkTree() override;

  std::function<void(TreeEntry*)> OnChange;     // selection change, entry or none
  std::function<void(TreeEntry*)> OnFreeNode;   // an entry is being freed
  std::function<QString(const TreeEntry*)> OnGetText;
  std::function<int(const TreeEntry*)> OnGetImageIndex;
  std::function<void(TreeEntry*, const QString&)> OnNewText;  // an accepted in-place edit
  std::function<void(int key)> OnKeyDown;
  std::function<void()> OnDblClick;
  // Wraps every event that comes from the user rather than from a command.
  std::function<void(const std::function<void()>&)> OnUserEvent;

  void SetImages(const QList<QIcon>& images) { images_ = images; }

  TreeEntry* Append(std::unique_ptr<TBookmarkNode> bookmark);
  // Selects the entry and makes it the focused one.
  void Select(TreeEntry* entry);
  TreeEntry* Selected() const { return selected_; }
  int Count() const;
  TreeEntry* First() const;
  TreeEntry* Last() const;
  TreeEntry* Next(const TreeEntry* entry) const;
  TreeEntry* Previous(const TreeEntry* entry) const;
  TreeEntry* At(int row) const;
  int RowOf(const TreeEntry* entry) const;
  // Moves `entry` to just before or after `other`; it keeps its selection.
  void MoveBefore(TreeEntry* entry, TreeEntry* other);
  void MoveAfter(TreeEntry* entry, TreeEntry* other);
  void Delete(TreeEntry* entry);
  void Clear();
  // Emitted when the entries or the selection change, for enabled states.
  Q_SIGNAL void StateChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  friend class BookmarkModel;
  void UserSelectionChanged();
  void SetSelectionQuietly(TreeEntry* entry);
  void Report(TreeEntry* entry);
  void Free(TreeEntry* entry);
  void Move(TreeEntry* entry, int to);

  std::vector<std::unique_ptr<TreeEntry>> entries_;
  QList<QIcon> images_;
  BookmarkModel* model_ = nullptr;
  TreeEntry* selected_ = nullptr;
  int quiet_ = 0;  // > 0 while the list changes the view's selection itself
};

}  // namespace rastik
