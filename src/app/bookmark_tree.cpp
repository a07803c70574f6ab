#include "app/bookmark_tree.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "app/bookmark_list_model.h"

namespace rastik {

BookmarkTree::BookmarkTree(QWidget* parent) : QTreeView(parent) {
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setIndentation(0);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setIconSize(QSize(16, 16));
}

// The selection model that setModel makes is the view's child and goes with
// it; the view shows the model's own selection instead.
void BookmarkTree::SetList(BookmarkListModel* list) {
  setModel(list);
  if (list) setSelectionModel(list->Selection());
}

void BookmarkTree::keyPressEvent(QKeyEvent* event) {
  if (state() != QAbstractItemView::EditingState) emit KeyDown(event->key());
  QTreeView::keyPressEvent(event);
}

void BookmarkTree::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  emit DoubleClicked();
}

}  // namespace rastik
